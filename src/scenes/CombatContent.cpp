/*
 * Builds a monster rabbit, a shotgun and the on-foot gun controls entirely in code, with models
 * put together from scaled balls, boxes and cylinders. The rabbit's meshes, fur and animation
 * controller are made once as a kit, which is then passed to the building of each creature.
 * Animation tracks find limbs by path, so the object names given during building have to match the
 * paths used in the clips. For the gun, the screen controls come first, then the gun object, and
 * last the gun component is wired to both, to the player's camera and to the sounds.
 */
#include "scenes/CombatContent.h"

#include <memory>
#include <string>

#include "combat/GunSystems.h"
#include "combat/MonsterRabbit.h"
#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "engine/services/ui/UiBuild.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "scenes/CombatSounds.h"
#include "scenes/GroundWait.h"
#include "scenes/Models.h"
#include "scenes/SceneParts.h"

namespace mm::scenes {

namespace {

using platform::AnimationClip;
using platform::BoneTrack;
using platform::Condition;
using platform::PositionKey;
using platform::RotationKey;

// --- the creature's shape ---

// Heights and offsets of the skeleton, in metres from the feet.
constexpr float kBodyHeight = 0.85f;
// Read twice: it places the Head object under Body, and it puts the head's target sphere on the
// root, at a height of 0.85 + 0.42 = 1.27 m. Moving the head here moves both.
constexpr Vector3 kHeadAt{0, 0.42f, 0.55f};           // from the body
constexpr Vector3 kEarAt{0.12f, 0.3f, -0.06f};        // from the head, mirrored on x
constexpr Vector3 kFrontLegAt{0.22f, -0.2f, 0.36f};   // shoulder, from the body
constexpr Vector3 kHindLegAt{0.27f, -0.12f, -0.36f};  // hip, from the body
// The leg lengths follow from the joint heights. A shoulder is 0.85 - 0.2 = 0.65 m up and a hip
// 0.85 - 0.12 = 0.73 m, so legs of 0.66 and 0.74 reach a centimetre below the feet line. Change
// the body height or a joint's y and these have to change too, or the paws float or sink.
constexpr float kFrontLegLength = 0.66f;
constexpr float kHindLegLength = 0.74f;

// These colours go into the meshes part by part, while the fur material stays white, so one
// material can serve the whole creature.
const Color kFurDark{0.36f, 0.31f, 0.27f, 1};
const Color kFurLight{0.55f, 0.5f, 0.44f, 1};
const Color kPink{0.78f, 0.48f, 0.5f, 1};
const Color kEye{0.95f, 0.12f, 0.06f, 1};
const Color kTooth{0.93f, 0.9f, 0.8f, 1};
const Color kClaw{0.15f, 0.13f, 0.12f, 1};

// Adds one part to `m`. The scale applies first, along the part's own axes, then the turn, then
// the move, so a turned part keeps its proportions.
void Put(Mesh& m, const MeshRef& part, Vector3 at, Vector3 scale, Color c,
         Quaternion rot = Quaternion::identity()) {
  models::Append(m, *part, Matrix4::TRS(at, rot, scale), c);
}

MeshRef MakeBodyMesh() {
  Mesh m;
  // A ball of radius 0.5 is one metre across, so each scale below reads as a full size in metres:
  // the barrel is 0.72 wide, 0.66 high and 1.12 long.
  auto ball = primitives::MakeSphere(0.5f, 10, 7);
  Put(m, ball, {0, 0, 0}, {0.72f, 0.66f, 1.12f}, kFurDark);           // the barrel of a body
  Put(m, ball, {0, -0.12f, 0.05f}, {0.58f, 0.42f, 0.9f}, kFurLight);  // the belly
  Put(m, ball, {0, 0.05f, -0.36f}, {0.78f, 0.7f, 0.6f}, kFurDark);    // haunches
  Put(m, ball, {0, 0.14f, -0.6f}, {0.26f, 0.26f, 0.26f}, kTooth);     // the tail
  Put(m, ball, {0, 0.32f, 0.1f}, {0.3f, 0.12f, 0.7f}, kFurLight);     // a mangy ridge
  return models::Finish(std::move(m));
}

// Modelled around the head's own origin and facing +z, so the snout and the nose have the larger z
// values.
MeshRef MakeHeadMesh() {
  Mesh m;
  auto ball = primitives::MakeSphere(0.5f, 10, 7);
  auto box = primitives::MakeBox();
  Put(m, ball, {0, 0, 0}, {0.5f, 0.46f, 0.6f}, kFurDark);
  Put(m, ball, {0, -0.08f, 0.24f}, {0.34f, 0.26f, 0.3f}, kFurLight);  // the snout
  Put(m, ball, {0, -0.02f, 0.38f}, {0.09f, 0.07f, 0.06f}, kPink);     // the nose
  for (float x : {-0.14f, 0.14f})
    Put(m, ball, {x, 0.08f, 0.22f}, {0.1f, 0.09f, 0.07f}, kEye);  // glowing red eyes
  for (float x : {-0.035f, 0.035f})
    Put(m, box, {x, -0.2f, 0.33f}, {0.06f, 0.12f, 0.03f}, kTooth);  // buck teeth
  // The lean changes sign with x, so the two fangs mirror each other instead of both tilting the
  // same way.
  for (float x : {-0.1f, 0.1f})
    Put(m, box, {x, -0.19f, 0.28f}, {0.025f, 0.1f, 0.025f}, kTooth,  // and fangs
        Quaternion::Euler(10, 0, x > 0 ? -8.0f : 8.0f));
  return models::Finish(std::move(m));
}

MeshRef MakeEarMesh() {
  Mesh m;
  auto ball = primitives::MakeSphere(0.5f, 8, 6);
  // Centred at 0.28 and 0.6 tall, the ear runs from -0.02 to 0.58. Its origin is therefore near
  // its base, and a turn of the ear object folds it from the root rather than spinning it about
  // its middle.
  Put(m, ball, {0, 0.28f, 0}, {0.13f, 0.6f, 0.05f}, kFurDark);
  // Set forward so that the pink shows on one side only: its front reaches 0.012 + 0.02 = 0.032,
  // past the fur's 0.025, while its back at -0.008 stays buried.
  Put(m, ball, {0, 0.28f, 0.012f}, {0.08f, 0.48f, 0.04f}, kPink);
  return models::Finish(std::move(m));
}

// A leg hanging from its joint at the origin, with a paw and claws at the bottom.
MeshRef MakeLegMesh(float length, float thick) {
  Mesh m;
  auto ball = primitives::MakeSphere(0.5f, 8, 6);
  auto box = primitives::MakeBox();
  // Runs from 0.055 of the length above the joint to 0.895 below it, so the top overlaps the body
  // and no gap opens when the leg swings.
  Put(m, ball, {0, -length * 0.42f, 0}, {thick * 2, length * 0.95f, thick * 2.2f}, kFurDark);
  // The paw is 0.1 high and centred 0.05 above the end, so its sole is at exactly -length.
  Put(m, ball, {0, -length + 0.05f, 0.06f}, {thick * 2.1f, 0.1f, thick * 3}, kFurLight);
  for (float x : {-0.04f, 0.0f, 0.04f})
    Put(m, box, {x, -length + 0.02f, 0.06f + thick * 1.5f}, {0.02f, 0.03f, 0.06f}, kClaw);
  return models::Finish(std::move(m));
}

// --- animation ---

BoneTrack Rot(std::string bone, std::vector<RotationKey> keys) {
  BoneTrack t;
  t.bone = std::move(bone);
  t.rotations = std::move(keys);
  return t;
}
BoneTrack Pos(std::string bone, std::vector<PositionKey> keys) {
  BoneTrack t;
  t.bone = std::move(bone);
  t.positions = std::move(keys);
  return t;
}
BoneTrack PosRot(std::string bone, std::vector<PositionKey> p, std::vector<RotationKey> r) {
  BoneTrack t = Pos(std::move(bone), std::move(p));
  t.rotations = std::move(r);
  return t;
}

// Limbs hang from Body and ears from Head, so a turn of the body carries all of them, and the
// angles in the clips are relative to the parent.
const char* const kFrontL = "Body/Front Leg L";
const char* const kFrontR = "Body/Front Leg R";
const char* const kHindL = "Body/Hind Leg L";
const char* const kHindR = "Body/Hind Leg R";
const char* const kHead = "Body/Head";
const char* const kEarL = "Body/Head/Ear L";
const char* const kEarR = "Body/Head/Ear R";

// A leg swinging about x between +a and -a over `len` seconds, starting at `phase` (0..1).
BoneTrack Swing(const char* bone, float a, float len, float phase) {
  // Only the half that `phase` falls in counts: 0.25 starts at +a just as 0 does. Swing(leg, 28,
  // 0.8, 0) gives 28 at 0 s, -28 at 0.4 s and 28 at 0.8 s; the last key equals the first, so the
  // loop has no jump.
  const float s = phase < 0.5f ? a : -a;
  return Rot(bone, {{0, {s, 0, 0}}, {len * 0.5f, {-s, 0, 0}}, {len, {s, 0, 0}}});
}

// The length is given apart from the keys. The moving tracks end with a key at that same time, so
// change both together.
std::shared_ptr<AnimationClip> Clip(const char* name, float length, bool loop,
                                    std::vector<BoneTrack> tracks) {
  auto c = std::make_shared<AnimationClip>();
  c->name = name;
  c->length = length;
  c->loop = loop;
  c->tracks = std::move(tracks);
  return c;
}

// Makes the five clips and then the machine that picks between them. Idle, Walk and Run follow the
// number "Move", with borders at 0.75 and 1.25, so 0 stands, 1 walks and 2 runs. The bite and the
// death are set off by triggers.
platform::ControllerRef MakeRabbitController() {
  // Body keys are full local positions, not offsets, so each is built on this rest height. Without
  // it the clips would pull the body down to the feet.
  const Vector3 rest{0, kBodyHeight, 0};
  // Makes 2 * times + 1 evenly spaced keys, the odd ones raised by `h`. bob(0.8, 0.04, 2) puts the
  // body at 0.85, 0.89, 0.85, 0.89 and 0.85 m at 0, 0.2, 0.4, 0.6 and 0.8 s. The count is even in
  // steps, so it ends where it began.
  auto bob = [&](float len, float h, int times) {
    std::vector<PositionKey> k;
    for (int i = 0; i <= times * 2; ++i)
      k.push_back({len * static_cast<float>(i) / static_cast<float>(times * 2),
                   rest + Vector3{0, i % 2 ? h : 0, 0}});
    return k;
  };
  // One key with no turn gives a limb a stated rest pose for the clip, instead of leaving it out
  // of the clip.
  auto still = [](const char* bone) { return Rot(bone, {{0, {0, 0, 0}}}); };

  // The ears flick at different moments, the left at 1.1 s and the right at 1.7 s. The zero key a
  // tenth of a second before each flick holds the ear still until then; without it the ear would
  // creep back from the start of the clip.
  auto idle = Clip("Idle", 2.4f, true,
                   {PosRot("Body", bob(2.4f, 0.025f, 1), {{0, {0, 0, 0}}}),
                    Rot(kHead, {{0, {0, 0, 0}}, {1.2f, {6, 8, 0}}, {2.4f, {0, 0, 0}}}),
                    Rot(kEarL, {{0, {0, 0, 0}},
                                {1.0f, {0, 0, 0}},
                                {1.1f, {-18, 0, 0}},
                                {1.25f, {0, 0, 0}},
                                {2.4f, {0, 0, 0}}}),
                    Rot(kEarR, {{0, {0, 0, 0}},
                                {1.6f, {0, 0, 0}},
                                {1.7f, {-14, 0, 0}},
                                {1.85f, {0, 0, 0}},
                                {2.4f, {0, 0, 0}}}),
                    still(kFrontL), still(kFrontR), still(kHindL), still(kHindR)});
  const float walk = 0.8f;
  // Legs move in diagonal pairs: front left with hind right, then front right with hind left. The
  // body rises twice a cycle, highest at 0.2 and 0.6 s, when the swinging legs pass through the
  // vertical.
  auto walkClip =
      Clip("Walk", walk, true,
           {PosRot("Body", bob(walk, 0.04f, 2), {{0, {0, 0, 0}}}),
            Rot(kHead, {{0, {4, 0, 0}}, {walk * 0.5f, {-4, 0, 0}}, {walk, {4, 0, 0}}}),
            Swing(kFrontL, 28, walk, 0), Swing(kFrontR, 28, walk, 0.5f),
            Swing(kHindL, 24, walk, 0.5f), Swing(kHindR, 24, walk, 0), still(kEarL), still(kEarR)});
  // A bounding run: the front legs reach together, then the hind legs kick together.
  const float run = 0.45f;
  // The paired legs share a phase but differ by 4 degrees in reach, so they do not move as one.
  // One bob a cycle, against two in the walk, makes it a bound.
  auto runClip =
      Clip("Run", run, true,
           {PosRot("Body", bob(run, 0.12f, 1),
                   {{0, {-8, 0, 0}}, {run * 0.5f, {8, 0, 0}}, {run, {-8, 0, 0}}}),
            Rot(kHead, {{0, {10, 0, 0}}, {run * 0.5f, {-6, 0, 0}}, {run, {10, 0, 0}}}),
            Swing(kFrontL, 50, run, 0), Swing(kFrontR, 46, run, 0), Swing(kHindL, 48, run, 0.5f),
            Swing(kHindR, 52, run, 0.5f),
            Rot(kEarL, {{0, {-30, 0, 0}}, {run * 0.5f, {-45, 0, 0}}, {run, {-30, 0, 0}}}),
            Rot(kEarR, {{0, {-30, 0, 0}}, {run * 0.5f, {-45, 0, 0}}, {run, {-30, 0, 0}}})});
  // Rears up, then lunges and bites.
  auto attack = Clip(
      "Attack", 0.7f, false,
      {PosRot("Body",
              {{0, rest},
               {0.25f, rest + Vector3{0, 0.15f, -0.1f}},
               {0.4f, rest + Vector3{0, 0, 0.3f}},
               {0.7f, rest}},
              {{0, {0, 0, 0}}, {0.25f, {-25, 0, 0}}, {0.4f, {18, 0, 0}}, {0.7f, {0, 0, 0}}}),
       Rot(kHead, {{0, {0, 0, 0}}, {0.25f, {-20, 0, 0}}, {0.4f, {30, 0, 0}}, {0.7f, {0, 0, 0}}}),
       Rot(kFrontL, {{0, {0, 0, 0}}, {0.25f, {-70, 0, 0}}, {0.4f, {35, 0, 0}}, {0.7f, {0, 0, 0}}}),
       Rot(kFrontR, {{0, {0, 0, 0}}, {0.25f, {-65, 0, 0}}, {0.4f, {30, 0, 0}}, {0.7f, {0, 0, 0}}}),
       Rot(kEarL, {{0, {0, 0, 0}}, {0.3f, {-50, 0, 0}}, {0.7f, {0, 0, 0}}}),
       Rot(kEarR, {{0, {0, 0, 0}}, {0.3f, {-50, 0, 0}}, {0.7f, {0, 0, 0}}}), still(kHindL),
       still(kHindR)});
  // A stagger before the body goes limp.
  auto dead = Clip("Dead", 0.4f, false,
                   {PosRot("Body", {{0, rest}, {0.4f, rest + Vector3{0, -0.15f, 0}}},
                           {{0, {0, 0, 0}}, {0.4f, {10, 0, 25}}}),
                    Rot(kHead, {{0, {0, 0, 0}}, {0.4f, {35, 0, 0}}})});

  auto c = std::make_shared<platform::AnimatorController>();
  c->parameters = {{"Move", platform::ParameterType::Float, 0.5f},
                   {"Attack", platform::ParameterType::Trigger},
                   {"Dead", platform::ParameterType::Trigger}};
  c->states = {
      {"Idle", idle}, {"Walk", walkClip}, {"Run", runClip}, {"Attack", attack}, {"Dead", dead}};
  c->defaultState = "Idle";
  using Mode = Condition::Mode;
  auto to = [](std::string from, std::string dest, std::vector<Condition> when) {
    platform::Transition t;
    t.from = std::move(from);
    t.to = std::move(dest);
    t.conditions = std::move(when);
    return t;
  };
  c->transitions.push_back(to("", "Dead", {{"Dead", Mode::If}}));
  // Attack is entered from these three states and not from itself, so none of these transitions
  // restarts a bite that is under way.
  for (const char* s : {"Idle", "Walk", "Run"})
    c->transitions.push_back(to(s, "Attack", {{"Attack", Mode::If}}));
  // With no condition to meet, the exit time alone ends the bite, after the 0.7 second clip has
  // played out. It goes back through Idle, and "Move" then leads on to Walk or Run.
  platform::Transition back = to("Attack", "Idle", {});
  back.hasExitTime = true;
  back.exitTime = 1;
  c->transitions.push_back(back);
  // The Run test is listed before the Walk test because a "Move" of 2 passes both. Swapped, a
  // creature that should run at once could go through Walk first.
  c->transitions.push_back(to("Idle", "Run", {{"Move", Mode::Greater, 1.25f}}));
  c->transitions.push_back(to("Idle", "Walk", {{"Move", Mode::Greater, 0.75f}}));
  c->transitions.push_back(to("Walk", "Run", {{"Move", Mode::Greater, 1.25f}}));
  c->transitions.push_back(to("Walk", "Idle", {{"Move", Mode::Less, 0.75f}}));
  // The same care on the way down: a "Move" of 0 is below both borders, so the way to Idle is
  // listed before the way to Walk.
  c->transitions.push_back(to("Run", "Idle", {{"Move", Mode::Less, 0.75f}}));
  c->transitions.push_back(to("Run", "Walk", {{"Move", Mode::Less, 1.25f}}));
  return c;
}

// --- limbs ---

platform::Rigidbody& LimbBody(GameObject& o, float mass) {
  // The drag takes energy out of the limp limbs, so they settle instead of swinging on.
  auto& rb = o.AddComponent<platform::Rigidbody>(mass);
  rb.SetAngularDrag(0.8f);
  rb.SetDrag(0.1f);
  return rb;
}

// Hangs limb `o` from the body `to`. Give `o` its own LimbBody first, as the callers here do,
// since the joint ties two bodies together. Angle limits are left to the caller, which sets them
// on the returned joint.
platform::Joint& LimbJoint(GameObject& o, platform::Rigidbody& to, platform::Joint::Type type,
                           Vector3 axis) {
  auto& j = o.AddComponent<platform::Joint>();
  j.type = type;
  j.connectedBody = &to;
  j.anchor = Vector3::zero();  // each limb's origin is its joint
  j.axis = axis;
  return j;
}

// --- the shotgun ---

MeshRef MakeShotgunMesh() {
  const Color steel{0.2f, 0.21f, 0.23f, 1};
  const Color wood{0.45f, 0.26f, 0.12f, 1};
  const Color dark{0.08f, 0.08f, 0.09f, 1};
  Mesh m;
  auto tube = primitives::MakeCylinder(0.5f, 1, 10);
  auto box = primitives::MakeBox();
  // The cylinder stands along y, so it is laid over to point along z. Its y scale becomes the
  // length: the barrel, 0.62 long and centred at 0.6, runs from 0.29 to 0.91.
  const Quaternion alongZ = Quaternion::Euler(90, 0, 0);
  // +z is the muzzle's way; the grip sits a little ahead of the origin, where the hand holds
  // it, so the butt stays in front of the eye when the gun is in the hand.
  Put(m, tube, {0, 0.03f, 0.6f}, {0.032f, 0.62f, 0.032f}, steel, alongZ);    // barrel
  Put(m, tube, {0, -0.005f, 0.54f}, {0.028f, 0.5f, 0.028f}, steel, alongZ);  // magazine tube
  Put(m, tube, {0, 0.0f, 0.55f}, {0.05f, 0.2f, 0.05f}, wood, alongZ);        // the pump
  Put(m, box, {0, 0.01f, 0.24f}, {0.055f, 0.09f, 0.22f}, steel);             // receiver
  Put(m, box, {0, -0.05f, 0.2f}, {0.015f, 0.04f, 0.06f}, dark);              // trigger guard
  Put(m, box, {0, -0.045f, 0.02f}, {0.045f, 0.1f, 0.2f}, wood,
      Quaternion::Euler(-12, 0, 0));  // grip
  Put(m, box, {0, -0.06f, -0.16f}, {0.05f, 0.13f, 0.2f}, wood,
      Quaternion::Euler(-6, 0, 0));                               // stock
  Put(m, box, {0, 0.055f, 0.9f}, {0.008f, 0.015f, 0.01f}, dark);  // front sight
  return models::Finish(std::move(m));
}

// Makes the gun as an object only, with no shooting logic. BuildCombat later looks up the audio
// source on the gun and the particle system among its children, so both must stay where they are
// added here.
GameObject& BuildShotgun(SceneBuild& build, Vector3 position, Quaternion rotation) {
  GameObject& gun = build.CreateObject("Shotgun");
  gun.layer = Layers::Items;
  gun.transform().SetPositionAndRotation(position, rotation);
  auto material = std::make_shared<platform::Material>("Shotgun");
  material->color = Color::white();
  material->smoothness = 0.45f;
  AddMesh(Child(gun, "Model", Vector3::zero()), MakeShotgunMesh(), material).castShadows = true;
  // Fuller than the gun, so it is easy to aim at and lands on the thin road mesh instead of
  // slipping through when dropped; still clear of the camera's line when it is held low and
  // to the right of the eye, so the shot ray never meets it.
  gun.AddComponent<platform::BoxCollider>(Vector3{0, -0.01f, 0.37f}, Vector3{0.2f, 0.2f, 1.06f});
  auto& body = gun.AddComponent<platform::Rigidbody>(3.2f);
  body.SetDrag(0.1f);
  body.SetAngularDrag(0.5f);
  auto& source = gun.AddComponent<platform::AudioSource>();
  source.spatial = false;  // the player's own gun sounds in both ears

  // On the barrel's line and 3 cm past its end at 0.91, so the flame starts in front of the metal.
  GameObject& flashObject = Child(gun, "Muzzle Flash", {0, 0.03f, 0.94f});
  auto& flash = flashObject.AddComponent<platform::ParticleSystem>();
  flash.duration = 0.05f;
  flash.loop = false;
  flash.playOnAwake = false;
  flash.startLifetime = 0.09f;
  flash.startSpeed = 4;
  flash.startSize = 0.16f;
  flash.startColor = {1.0f, 0.88f, 0.45f, 1};
  flash.endColor = {1.0f, 0.35f, 0.05f, 0};
  // With no steady emission, no loop and no play on awake, nothing shows until the system is
  // played, and then one burst is the whole flame. At 4 m/s for 0.09 s its particles travel about
  // 0.36 m, and the limit of 64 leaves room for four bursts at once.
  flash.emissionRate = 0;
  flash.burstCount = 16;
  flash.maxParticles = 64;
  flash.coneAngle = 14;
  flash.worldSpace = false;  // the flame stays at the muzzle as the gun kicks
  flash.randomSeed = 0x5407;
  return gun;
}

const Color kHudButton{0.14f, 0.14f, 0.16f, 0.85f};
const Color kHudKeyCap{1.0f, 0.85f, 0.45f, 1};

// Position and pivot both refer to the bottom right corner of the parent, so a negative x moves
// the button left from the right edge.
platform::TouchButton& HudTouchButton(GameObject& parent, const char* name, const char* label,
                                      Vector2 pos, Vector2 size, bool round, const char* key) {
  GameObject& o = ui::Child(parent, name, {1, 0}, pos, size, {1, 0});
  auto& back = ui::AddPanel(o, kHudButton);
  if (round) back.sprite = kCircleSprite;
  auto& button = o.AddComponent<platform::TouchButton>();
  button.targetGraphic = &back;
  ui::AddLabel(ui::StretchedChild(o, "Text"), label, round ? 24 : 19,
               platform::TextAnchor::MiddleCenter, Color::white())
      .bold = true;
  // A round button leaves its corner empty, so the key cap is moved 14 in from the left there
  // instead of 4.
  GameObject& cap = ui::Child(o, "Key", {0, 1}, {round ? 14.0f : 4.0f, -4}, {0, 20}, {0, 1});
  // Replaces the zero width given above with one that fits the text: 12 plus 10 a character, so
  // "LMB" gets 42 and "R" gets 22.
  cap.GetComponent<platform::RectTransform>()->sizeDelta = {
      12.0f + 10.0f * static_cast<float>(std::string(key).size()), 20};
  // The cap takes no touches itself, so a press on it still reaches the button beneath.
  ui::AddPanel(cap, {0, 0, 0, 0.55f}).raycastTarget = false;
  ui::AddLabel(ui::StretchedChild(cap, "Text"), key, 14, platform::TextAnchor::MiddleCenter,
               kHudKeyCap);
  return button;
}

// Needs `dash.playerUI` to be set, as it is used without a check. The places are worked out by
// hand: FIRE ends 60 + 140 = 200 from the right edge and RELOAD begins at 210; RELOAD's top is at
// 310 + 56 = 366 and the shell panel starts at 376. Resizing one means moving its neighbours.
CombatHud BuildCombatHud(const Dashboard& dash) {
  CombatHud h;
  GameObject& foot = *dash.playerUI;
  // Above USE: the big round fire button; left of it reload and the shell count.
  h.fireButton =
      &HudTouchButton(foot, "Shoot Button", "FIRE", {-60, 330}, {140, 140}, true, kFireKey);
  h.reloadButton =
      &HudTouchButton(foot, "Reload Button", "RELOAD", {-210, 310}, {124, 56}, false, kReloadKey);
  GameObject& panel = ui::Child(foot, "Ammo Panel", {1, 0}, {-210, 376}, {124, 54}, {1, 0});
  ui::AddPanel(panel, {0.05f, 0.05f, 0.06f, 0.55f}).raycastTarget = false;
  ui::AddLabel(ui::Child(panel, "Caption", {0.5f, 1}, {0, -2}, {120, 16}, {0.5f, 1}), "SHELLS", 12,
               platform::TextAnchor::MiddleCenter, {0.85f, 0.85f, 0.85f, 1});
  h.ammoText = &ui::AddLabel(ui::Child(panel, "Ammo Text", {0.5f, 0}, {0, 2}, {120, 34}, {0.5f, 0}),
                             "5/5", 26, platform::TextAnchor::MiddleCenter, Color::white());
  h.ammoText->bold = true;
  h.ammoPanel = &panel;
  // Hidden until the gun is in the hand: the inventory shows the buttons, the gun the panel.
  h.fireButton->gameObject().SetActive(false);
  h.reloadButton->gameObject().SetActive(false);
  return h;
}

}  // namespace

// Builds the meshes and clips from nothing on each call, so make one kit and pass it to many
// creatures.
RabbitKit MakeRabbitKit() {
  RabbitKit k;
  k.body = MakeBodyMesh();
  k.head = MakeHeadMesh();
  k.ear = MakeEarMesh();
  k.frontLeg = MakeLegMesh(kFrontLegLength, 0.07f);
  k.hindLeg = MakeLegMesh(kHindLegLength, 0.1f);
  k.fur = std::make_shared<platform::Material>("Rabbit Fur");
  k.fur->color = Color::white();
  k.fur->smoothness = 0.05f;
  k.controller = MakeRabbitController();
  return k;
}

// Gives the creature two sets of physics parts: one body on the root for moving about, and a body
// for each limb for the fall. The root's parts come first because the components added at the end
// are handed pointers to them.
MonsterRabbit& BuildMonsterRabbit(GameObject& root, const RabbitKit& kit) {
  root.name = "MonsterRabbit";
  root.layer = Layers::Ai;
  // The root: a body kept upright (the creature turns itself), resting on its collider.
  auto& rb = root.AddComponent<platform::Rigidbody>(80.0f);
  rb.SetFreezeRotation(true);
  rb.SetDrag(0.5f);
  // The centre height equals the radius, 0.45, so the capsule's underside is exactly at the root's
  // origin and the feet meet the ground. A different radius needs the same change in the centre's
  // y.
  auto& main = root.AddComponent<platform::CapsuleCollider>(Vector3{0, 0.45f, 0.05f}, 0.45f, 1.5f,
                                                            platform::CapsuleCollider::Z);
  main.SetFriction(0.2f);
  // The head stays a target for the shotgun while the limbs' own colliders are off.
  root.AddComponent<platform::SphereCollider>(Vector3{0, kBodyHeight + kHeadAt.y, kHeadAt.z}, 0.3f);
  auto& voice = root.AddComponent<platform::AudioSource>();
  voice.spatial = true;
  voice.minDistance = 4;
  voice.maxDistance = 120;
  // Sits on the root because the clip paths begin at "Body", the root's child.
  auto& animator = root.AddComponent<platform::Animator>();
  animator.controller = kit.controller;
  // Past this a creature is a few pixels tall: its legs need not move.
  animator.cullDistance = 150;

  // The ragdoll: every limb a body of its own, hanging from the body by a joint.
  GameObject& bodyObject = Child(root, "Body", {0, kBodyHeight, 0});
  AddMesh(bodyObject, kit.body, kit.fur);
  // The heaviest limb and the hub of the ragdoll: head and legs are joined to it directly, the
  // ears through the head.
  auto& torso = LimbBody(bodyObject, 30);
  bodyObject.AddComponent<platform::CapsuleCollider>(Vector3{0, 0, -0.05f}, 0.33f, 1.1f,
                                                     platform::CapsuleCollider::Z);

  GameObject& headObject = Child(bodyObject, "Head", kHeadAt);
  AddMesh(Child(headObject, "Head Model", Vector3::zero()), kit.head, kit.fur);
  auto& head = LimbBody(headObject, 6);
  headObject.AddComponent<platform::SphereCollider>(Vector3{0, 0, 0.05f}, 0.26f);
  // The anchor is moved from the head's centre to below and behind it, where the neck would be:
  // 0.27 up and 0.4 forward from the body. It has to be set after LimbJoint, which zeroes it.
  auto& neck = LimbJoint(headObject, torso, platform::Joint::Type::Ball, Vector3::forward());
  neck.anchor = {0, -0.15f, -0.15f};
  neck.swingLimit = 40;
  neck.twistLimit = 25;

  // Side -1 is the left, with negative x, as for the legs below.
  for (float side : {-1.0f, 1.0f}) {
    GameObject& ear =
        Child(headObject, side < 0 ? "Ear L" : "Ear R", {kEarAt.x * side, kEarAt.y, kEarAt.z});
    AddMesh(ear, kit.ear, kit.fur);
    auto& earBody = LimbBody(ear, 0.4f);
    ear.AddComponent<platform::BoxCollider>(Vector3{0, 0.28f, 0}, Vector3{0.12f, 0.56f, 0.06f});
    auto& j = LimbJoint(ear, head, platform::Joint::Type::Hinge, Vector3::right());
    // The range takes in the ear angles used in the clips, the furthest being -50 in the bite.
    j.minAngle = -50;
    j.maxAngle = 35;
    (void)earBody;
  }

  // `mesh` points into the kit, which is fine because the specs live only for this call.
  struct LegSpec {
    const char* name;
    Vector3 at;
    const MeshRef* mesh;
    float length, radius, mass;
  };
  const LegSpec legs[] = {
      {"Front Leg L",
       {-kFrontLegAt.x, kFrontLegAt.y, kFrontLegAt.z},
       &kit.frontLeg,
       kFrontLegLength,
       0.08f,
       4},
      {"Front Leg R", kFrontLegAt, &kit.frontLeg, kFrontLegLength, 0.08f, 4},
      {"Hind Leg L",
       {-kHindLegAt.x, kHindLegAt.y, kHindLegAt.z},
       &kit.hindLeg,
       kHindLegLength,
       0.11f,
       6},
      {"Hind Leg R", kHindLegAt, &kit.hindLeg, kHindLegLength, 0.11f, 6},
  };
  for (const LegSpec& l : legs) {
    GameObject& leg = Child(bodyObject, l.name, l.at);
    AddMesh(leg, *l.mesh, kit.fur);
    LimbBody(leg, l.mass);
    // Covers the leg from the joint down to 0.9 of its length: 0.594 m of a 0.66 m front leg,
    // leaving the paw's tip outside.
    leg.AddComponent<platform::CapsuleCollider>(Vector3{0, -l.length * 0.45f, 0}, l.radius,
                                                l.length * 0.9f);
    auto& hip = LimbJoint(leg, torso, platform::Joint::Type::Hinge, Vector3::right());
    // Wide enough for the clips, where a front leg reaches -70 in the bite and a hind leg 52 in
    // the run.
    hip.minAngle = -70;
    hip.maxAngle = 70;
  }

  // Placed near the edge of the loaded ground, it waits for the tile below before it falls.
  root.AddComponent<GroundWait>().body = &rb;
  auto& rabbit = root.AddComponent<MonsterRabbit>();
  // The root carries two colliders, so the capsule is named here by pointer rather than left to be
  // looked up.
  rabbit.mainCollider = &main;
  rabbit.animator = &animator;
  // The first call anywhere synthesises the whole set of sounds; later calls return that same set.
  rabbit.roarClips = sounds::GetCombatSounds().roars;
  return rabbit;
}

// Takes a turn about up only, so the creature starts upright in its parent. That matters because
// the root's rotation is frozen and physics will not right a tilted one.
MonsterRabbit& PlaceMonsterRabbit(GameObject& parent, const RabbitKit& kit, Vector3 localPosition,
                                  float yawDegrees) {
  GameObject& root =
      Child(parent, "MonsterRabbit", localPosition, Quaternion::Euler(0, yawDegrees, 0));
  return BuildMonsterRabbit(root, kit);
}

// The player's camera must exist by now, as it is used without a check. The returned rig holds
// plain pointers to scene objects and owns none of them.
CombatRig BuildCombat(SceneBuild& build, const PlayerRig& player, const Dashboard& dash,
                      Vector3 gunPosition, Quaternion gunRotation) {
  CombatRig rig;
  // The rule covers the whole layer, so two different creatures also pass through each other. With
  // no physics service this step is skipped and the rest is still built.
  if (auto* physics = build.engine().Get<platform::Physics>())
    physics->SetLayerCollision(Layers::Ai, Layers::Ai, false);
  rig.hud = BuildCombatHud(dash);
  GameObject& gunObject = BuildShotgun(build, gunPosition, gunRotation);
  rig.gun = &gunObject;
  auto& gun = gunObject.AddComponent<GunSystems>();
  const sounds::CombatSounds& s = sounds::GetCombatSounds();
  gun.panelAmmo = rig.hud.ammoPanel;
  // The flash is on a child object, so it is searched for below the gun, while the audio source is
  // taken from the gun itself.
  gun.muzzleFlash = gunObject.GetComponentInChildren<platform::ParticleSystem>(true);
  gun.cameraRay = player.camera->GetComponent<platform::Camera>();
  gun.shotButton = rig.hud.fireButton;
  gun.reloadButton = rig.hud.reloadButton;
  gun.ammoText = rig.hud.ammoText;
  gun.shotGunSource = gunObject.GetComponent<platform::AudioSource>();
  gun.reloadSound = s.reload;
  gun.emptySound = s.empty;
  gun.shotSound = s.shots;
  // Lying on the ground it waits for the hand: the hand actions enable it on pick-up.
  gun.SetEnabled(false);
  rig.gunSystems = &gun;
  return rig;
}

}  // namespace mm::scenes
