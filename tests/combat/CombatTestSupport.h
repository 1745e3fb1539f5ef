#pragma once
// Helpers for the combat tests: a headless engine with physics, UI, audio and animation; a
// player's camera with a hand anchor and a gun wired to its buttons; creatures with limbs.
#include <memory>
#include <string>
#include <vector>

#include "combat/GunSystems.h"
#include "combat/MonsterRabbit.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "engine/services/animation/AnimationService.h"
#include "engine/services/audio/AudioMixer.h"
#include "engine/services/particles/ParticleService.h"
#include "engine/services/ui/UiService.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace mm::test {

// Clip names tell the sounds apart in the mixer's event list.
inline platform::AudioClipRef Clip(const std::string& name) {
  return platform::AudioClip::Tone(name, 440, 0.5f);
}

// The creature's animation parameters, with a state per speed so the machine has clips.
inline platform::ControllerRef RabbitTestController() {
  auto c = std::make_shared<platform::AnimatorController>();
  c->parameters = {{"Move", platform::ParameterType::Float, 0.5f},
                   {"Attack", platform::ParameterType::Trigger},
                   {"Dead", platform::ParameterType::Trigger}};
  c->states = {{"Idle", nullptr}, {"Dead", nullptr}};
  c->transitions = {{"", "Dead", {{"Dead", platform::Condition::Mode::If}}}};
  return c;
}

struct CombatWorld {
  explicit CombatWorld(std::uint64_t seed = 12345) : te(seed) {
    physics = &platform::InstallPhysics(te.engine);
    ui = &InstallUi(te.engine);
    audio = &InstallAudio(te.engine);
    InstallParticles(te.engine);
    InstallAnimation(te.engine);
  }
  Engine& e() { return te.engine; }
  void Run(float seconds, float dt = 0.02f) {
    int n = static_cast<int>(seconds / dt + 0.5f);
    e().RunFrames(n, dt);
  }
  // How often a clip was started on any source since the last ClearEvents.
  int Played(const std::string& clip) const {
    int n = 0;
    for (auto& ev : audio->events())
      if ((ev.kind == AudioEvent::Kind::OneShot || ev.kind == AudioEvent::Kind::Play) &&
          ev.clip == clip)
        ++n;
    return n;
  }

  GameObject& Ground(float y = 0) {
    auto& g = e().CreateObject("Ground");
    g.transform().SetPosition({0, y - 0.5f, 0});
    g.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{400, 1, 400});
    return g;
  }
  GameObject& Wall(Vector3 at, Vector3 size, int layer = Layers::Default) {
    auto& w = e().CreateObject("Wall");
    w.layer = layer;
    w.transform().SetPosition(at);
    w.AddComponent<platform::BoxCollider>(Vector3::zero(), size);
    return w;
  }

  TestEngine te;
  platform::Physics* physics = nullptr;
  UiService* ui = nullptr;
  AudioMixer* audio = nullptr;
};

// A creature as the scene builds one: root body with the main collider on "Ai", an audio
// source and an animator; two limbs below it with their own bodies and colliders.
struct TestRabbit {
  MonsterRabbit* rabbit = nullptr;
  GameObject* root = nullptr;
  platform::Rigidbody* rb = nullptr;
  platform::CapsuleCollider* mainCollider = nullptr;
  std::vector<platform::Rigidbody*> limbBodies;
  std::vector<platform::Collider*> limbColliders;
  platform::Animator* animator = nullptr;
};

// `configure` runs before the creature is created, so settings apply from its first step.
template <class F>
TestRabbit MakeRabbit(Engine& e, Vector3 at, F configure, bool withClips = true,
                      bool kinematicRoot = true) {
  TestRabbit t;
  auto& root = e.CreateObject("MonsterRabbit");
  root.SetActive(false);
  root.layer = Layers::Ai;
  root.transform().SetPosition(at);
  t.root = &root;
  t.rb = &root.AddComponent<platform::Rigidbody>(30.0f);
  t.rb->SetKinematic(kinematicRoot);
  t.rb->SetFreezeRotation(true);
  t.mainCollider = &root.AddComponent<platform::CapsuleCollider>(Vector3{0, 0.6f, 0}, 0.4f, 1.2f);
  auto& src = root.AddComponent<platform::AudioSource>();
  src.spatial = false;
  t.animator = &root.AddComponent<platform::Animator>();
  t.animator->controller = RabbitTestController();
  for (int i = 0; i < 2; ++i) {
    auto& limb = e.CreateObject(i == 0 ? "Head" : "Leg", &root.transform());
    limb.layer = Layers::Ai;
    limb.transform().SetLocalPosition({0, i == 0 ? 1.4f : 0.3f, i == 0 ? 0.3f : -0.2f});
    t.limbBodies.push_back(&limb.AddComponent<platform::Rigidbody>(2.0f));
    t.limbColliders.push_back(&limb.AddComponent<platform::SphereCollider>(Vector3::zero(), 0.2f));
  }
  t.rabbit = &root.AddComponent<MonsterRabbit>();
  t.rabbit->mainCollider = t.mainCollider;
  t.rabbit->animator = t.animator;
  if (withClips) t.rabbit->roarClips = {Clip("Roar1"), Clip("Roar2"), Clip("Roar3")};
  configure(*t.rabbit);
  root.SetActive(true);  // the creature comes alive now
  return t;
}
inline TestRabbit MakeRabbit(Engine& e, Vector3 at) {
  return MakeRabbit(e, at, [](MonsterRabbit&) {});
}

// The player's camera, hand anchor, buttons, panel and a gun lying on the ground.
struct TestGun {
  GunSystems* gun = nullptr;
  GameObject* object = nullptr;
  platform::Camera* camera = nullptr;
  Transform* anchor = nullptr;
  platform::TouchButton* fire = nullptr;
  platform::TouchButton* reload = nullptr;
  GameObject* panel = nullptr;
  platform::Text* label = nullptr;
  platform::ParticleSystem* flash = nullptr;
  platform::AudioSource* source = nullptr;

  // What the player's hand does when the gun is taken (picked up or taken out).
  void Equip() {
    object->SetActive(true);
    object->transform().SetParent(anchor, false);
    object->transform().SetLocalPose(Vector3::zero(), Quaternion::identity());
    gun->SetEnabled(true);
    gun->EquipGun(true);
  }
  // Dropped: to the scene root where it is, disabled.
  void Drop() {
    gun->EquipGun(false);
    object->transform().SetParent(nullptr, true);
    gun->SetEnabled(false);
  }
  // Stored: to the scene root, disabled and put away.
  void Store() {
    gun->EquipGun(false);
    object->transform().SetParent(nullptr, true);
    gun->SetEnabled(false);
    object->SetActive(false);
  }
};

inline TestGun MakeGun(Engine& e, Vector3 eye = {0, 1.6f, 0}) {
  TestGun t;
  auto& cam = e.CreateObject("PlayerCamera");
  cam.transform().SetPosition(eye);
  t.camera = &cam.AddComponent<platform::Camera>();
  auto& anchor = e.CreateObject("shotgunPosition", &cam.transform());
  anchor.transform().SetLocalPosition({0.3f, -0.25f, 0.5f});
  t.anchor = &anchor.transform();

  auto& canvas = e.CreateObject("Canvas");
  canvas.AddComponent<platform::Canvas>();
  auto& fire = e.CreateObject("ShotButton", &canvas.transform());
  t.fire = &fire.AddComponent<platform::TouchButton>();
  auto& reload = e.CreateObject("ReloadButton", &canvas.transform());
  t.reload = &reload.AddComponent<platform::TouchButton>();
  auto& panel = e.CreateObject("PanelAmmo", &canvas.transform());
  t.panel = &panel;
  t.label = &e.CreateObject("AmmoText", &panel.transform()).AddComponent<platform::Text>();

  auto& gunObject = e.CreateObject("Shotgun");
  gunObject.SetActive(false);
  gunObject.transform().SetPosition({2, 0.1f, 3});
  t.object = &gunObject;
  t.source = &gunObject.AddComponent<platform::AudioSource>();
  auto& flashObject = e.CreateObject("MuzzleFlash", &gunObject.transform());
  t.flash = &flashObject.AddComponent<platform::ParticleSystem>();
  t.flash->duration = 0.05f;
  t.flash->startLifetime = 0.05f;
  auto& g = gunObject.AddComponent<GunSystems>();
  g.panelAmmo = &panel;
  g.muzzleFlash = t.flash;
  g.cameraRay = t.camera;
  g.shotButton = t.fire;
  g.reloadButton = t.reload;
  g.ammoText = t.label;
  g.shotGunSource = t.source;
  g.reloadSound = Clip("Reload");
  g.emptySound = Clip("Empty");
  g.shotSound = {Clip("Shot1"), Clip("Shot2")};
  t.gun = &g;
  // Lying on the ground, the component is off until the hand takes the gun.
  g.SetEnabled(false);
  gunObject.SetActive(true);
  return t;
}

}  // namespace mm::test
