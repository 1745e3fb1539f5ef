// The fight in the game scene as built: the shotgun beside the car wired to the player's
// camera and buttons, creatures inside the templates, and a creature's ragdoll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SceneTestSupport.h"
#include "combat/GunSystems.h"
#include "combat/MonsterRabbit.h"
#include "core/Engine.h"
#include "engine/services/animation/AnimationService.h"
#include "engine/services/input/InputService.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "platform/Walker.h"
#include "player/PlayerHealthSystems.h"
#include "player/PlayerInventory.h"
#include "player/PlayerRaycast.h"
#include "scenes/CombatContent.h"
#include "scenes/GameScenes.h"
#include "scenes/GameSetup.h"
#include "scenes/Materials.h"
#include "scenes/WorldTemplates.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class CombatSceneTest : public ::testing::Test {
 protected:
  void Start() { ASSERT_TRUE(test::SetUpGameScene(engine.engine, dir.path())); }
  void Run(float seconds) { engine->RunFrames(static_cast<int>(seconds / kDt), kDt); }
  GameObject* Named(const char* name) { return engine->Find(name); }

  // The player as the scene has them.
  void FindPlayer() {
    hands = engine->FindFirstObjectOfType<PlayerRaycast>();
    ASSERT_NE(hands, nullptr);
    body = &hands->gameObject();
    walker = body->GetComponent<platform::FirstPersonWalker>();
    health = body->GetComponent<PlayerHealthSystems>();
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(health, nullptr);
    input = engine->Get<InputService>();
    ui = engine->Get<platform::Ui>();
  }
  Vector3 Eye() const { return hands->raycastCamera->transform().position(); }
  // Turns the body and pitches the eyes toward a point, through the look input.
  void AimAt(Vector3 p) {
    for (int i = 0; i < 4; ++i) {
      const Vector3 d = p - Eye();
      const Vector3 f = body->transform().forward();
      float yaw = (std::atan2(d.x, d.z) - std::atan2(f.x, f.z)) * kRad2Deg;
      while (yaw > 180) yaw -= 360;
      while (yaw < -180) yaw += 360;
      const float pitch =
          std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg - walker->pitch();
      input->AddLookDelta({yaw, pitch});
      engine->Tick(kDt);
    }
  }

  PlayerRaycast* hands = nullptr;
  GameObject* body = nullptr;
  platform::FirstPersonWalker* walker = nullptr;
  PlayerHealthSystems* health = nullptr;
  InputService* input = nullptr;
  platform::Ui* ui = nullptr;

  test::TempDir dir;
  test::TestEngine engine{7};
};

TEST_F(CombatSceneTest, ShotgunLiesBesideTheCarWiredToThePlayer) {
  Start();
  auto guns = engine->FindObjectsOfType<GunSystems>(true);
  ASSERT_EQ(guns.size(), 1u);
  GunSystems& gun = *guns.front();
  EXPECT_FALSE(gun.enabled());  // waiting for the hand
  EXPECT_FALSE(gun.hasGun());
  ASSERT_TRUE(gun.panelAmmo);
  EXPECT_FALSE(gun.panelAmmo->activeInHierarchy());
  ASSERT_TRUE(gun.cameraRay);
  EXPECT_EQ(gun.cameraRay->gameObject().name, "Player Camera");
  ASSERT_TRUE(gun.shotButton);
  ASSERT_TRUE(gun.reloadButton);
  EXPECT_FALSE(gun.shotButton->gameObject().activeSelf());
  EXPECT_FALSE(gun.reloadButton->gameObject().activeSelf());
  ASSERT_TRUE(gun.ammoText);
  EXPECT_EQ(gun.ammoText->text, "5/5");
  ASSERT_TRUE(gun.shotGunSource);
  EXPECT_TRUE(gun.reloadSound);
  EXPECT_TRUE(gun.emptySound);
  EXPECT_GE(gun.shotSound.size(), 2u);
  ASSERT_TRUE(gun.muzzleFlash);
  EXPECT_FALSE(gun.muzzleFlash->loop);  // ends by itself
  EXPECT_FALSE(gun.muzzleFlash->isPlaying());

  // It settles on the ground beside the car and stays there.
  Run(3);
  const Vector3 rest = gun.transform().position();
  Run(1);
  EXPECT_LT(Vector3::Distance(gun.transform().position(), rest), 0.01f);
  GameObject* car = Named("Car");
  ASSERT_NE(car, nullptr);
  EXPECT_LT(Vector3::HorizontalDistance(rest, car->transform().position()), 4.0f);
  EXPECT_GT(rest.y, -0.4f);
  EXPECT_LT(rest.y, 0.3f);
  // The player's aiming ray reaches it from the start, looking down at it.
  GameObject* eye = Named("Player Camera");
  ASSERT_NE(eye, nullptr);
  auto* physics = engine->Get<platform::Physics>();
  const Vector3 from = eye->transform().position();
  auto hit = physics->Raycast(from, rest - from, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().GetComponentInParent<GunSystems>(), &gun)
      << hit->collider->gameObject().name << " at " << hit->point.x << " " << hit->point.y << " "
      << hit->point.z << ", gun at " << rest.x << " " << rest.y << " " << rest.z;
}

// The fight as a player has it: the gun from the road into the hand, a creature runs up and
// bites, three shots put it down, it falls limp in one piece and is gone a few seconds later.
TEST_F(CombatSceneTest, PickUpTheGunAndPutDownACreature) {
  Start();
  FindPlayer();
  Run(2);
  GunSystems* gun = engine->FindObjectsOfType<GunSystems>(true).front();
  const Bounds gunBox = gun->gameObject().GetComponent<platform::Collider>()->bounds();
  AimAt(gunBox.center);
  ASSERT_EQ(hands->interactText->text, "Shotgun");
  ASSERT_TRUE(hands->useButton && hands->useButton->gameObject().activeInHierarchy());
  ASSERT_TRUE(ui->Click(*hands->useButton));
  Run(0.2f);
  ASSERT_TRUE(gun->hasGun());
  EXPECT_TRUE(gun->enabled());
  EXPECT_TRUE(gun->panelAmmo->activeInHierarchy());
  EXPECT_EQ(gun->ammoText->text, "5/5");
  ASSERT_TRUE(gun->shotButton->gameObject().activeInHierarchy());  // the inventory shows them
  EXPECT_TRUE(gun->reloadButton->gameObject().activeInHierarchy());

  // A creature on the sand 14 m ahead of the player notices them and runs at them.
  static const scenes::RabbitKit kit = scenes::MakeRabbitKit();
  GameObject& spot = engine->CreateObject("Creature Spot");
  Vector3 ahead = body->transform().forward();
  ahead.y = 0;
  ahead = ahead.normalized();
  spot.transform().SetPosition(body->transform().position() + ahead * 14 + Vector3{0, 0.6f, 0});
  MonsterRabbit& rabbit = scenes::PlaceMonsterRabbit(spot, kit, Vector3::zero(), 180);
  Ref<GameObject> creature = &rabbit.gameObject();
  float before = health->healthPlayer;
  int frames = 0;
  while (health->healthPlayer >= before && frames++ < 600) engine->Tick(kDt);
  EXPECT_LT(health->healthPlayer, before) << "it bites";
  EXPECT_EQ(rabbit.currentState(), MonsterRabbit::State::Attack);

  // Three shots at it, one each time the recoil is over.
  for (int shot = 0; shot < 3; ++shot) {
    const Bounds target = rabbit.mainCollider->bounds();
    AimAt(target.center);
    ASSERT_TRUE(ui->Click(*gun->shotButton));
    Run(0.35f);
  }
  EXPECT_EQ(gun->ammoText->text, "2/5");
  EXPECT_TRUE(rabbit.isDead());
  Run(1);
  for (auto* j : creature->GetComponentsInChildren<platform::Joint>()) {
    EXPECT_TRUE(j->isHolding()) << j->gameObject().name;
    EXPECT_LT(Vector3::Distance(j->worldAnchor(), j->connectedWorldAnchor()), 0.06f)
        << j->gameObject().name;
  }
  const float bitten = health->healthPlayer;
  Run(5);
  EXPECT_FALSE(creature);
  EXPECT_FLOAT_EQ(health->healthPlayer, bitten);  // no more bites from the dead
}

TEST(CombatTemplatesTest, CreaturesComeWithEachStationAndOneSandTile) {
  test::TestEngine e;
  platform::InstallPhysics(e.engine);
  auto t = scenes::MakeWorldTemplates(scenes::MakeMaterials(nullptr));
  int tilesWithCreatures = 0;
  for (auto& tile : t.groundTiles) {
    GameObject& o = e->Instantiate(*tile, {0, 0, 0}, Quaternion::identity());
    tilesWithCreatures += static_cast<int>(o.GetComponentsInChildren<MonsterRabbit>().size());
  }
  EXPECT_EQ(tilesWithCreatures, 1);
  for (auto& station : t.gasStations) {
    GameObject& o = e->Instantiate(*station, {500, 0, 0}, Quaternion::identity());
    EXPECT_EQ(o.GetComponentsInChildren<MonsterRabbit>().size(), 1u) << station->name;
  }
}

// One creature as a template builds it, on flat ground.
class RabbitContentTest : public ::testing::Test {
 protected:
  RabbitContentTest() {
    platform::InstallPhysics(e.engine);
    InstallAnimation(e.engine);
    GameObject& ground = e->CreateObject("Ground");
    ground.layer = Layers::Ground;
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{100, 1, 100});
    e->Get<platform::Physics>()->SetLayerCollision(Layers::Ai, Layers::Ai, false);
    static const scenes::RabbitKit kit = scenes::MakeRabbitKit();
    GameObject& holder = e->CreateObject("Holder");
    rabbit = &scenes::PlaceMonsterRabbit(holder, kit, {0, 0.4f, 0});
  }
  void Run(float seconds) { e->RunFrames(static_cast<int>(seconds / kDt), kDt); }

  test::TestEngine e;
  MonsterRabbit* rabbit = nullptr;
};

// A creature placed over a tile that is not there yet (the edge of the loaded ground) waits in
// the air instead of falling out of the world, and settles once the ground comes.
TEST_F(RabbitContentTest, OverMissingGroundItWaitsAndLandsWhenTheTileComes) {
  static const scenes::RabbitKit kit = scenes::MakeRabbitKit();
  GameObject& far = e->CreateObject("Far Holder");
  far.transform().SetPosition({500, 0, 500});
  MonsterRabbit& waiting = scenes::PlaceMonsterRabbit(far, kit, {0, 0.4f, 0});
  Run(3);
  EXPECT_NEAR(waiting.transform().position().y, 0.4f, 0.05f);
  GameObject& tile = e->CreateObject("Late Tile");
  tile.layer = Layers::Ground;
  tile.transform().SetPosition({500, -0.5f, 500});
  tile.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{100, 1, 100});
  Run(3);
  EXPECT_NEAR(waiting.transform().position().y, 0, 0.05f);
  // The one on the ground from the start never waited.
  EXPECT_NEAR(rabbit->transform().position().y, 0, 0.05f);
}

TEST_F(RabbitContentTest, StandsOnTheGroundWithStiffLimbsAndAnAiTarget) {
  Run(2);
  ASSERT_TRUE(rabbit->rb());
  EXPECT_FALSE(rabbit->rb()->isKinematic());
  EXPECT_NEAR(rabbit->transform().position().y, 0, 0.05f);  // kept up by gravity and its collider
  ASSERT_TRUE(rabbit->mainCollider);
  EXPECT_EQ(rabbit->mainCollider->gameObject().layer, Layers::Ai);
  EXPECT_TRUE(rabbit->mainCollider->enabled());
  EXPECT_TRUE(rabbit->animator);
  EXPECT_NE(rabbit->audioSource(), nullptr);
  EXPECT_GE(rabbit->roarClips.size(), 3u);
  EXPECT_EQ(rabbit->ragdollRigidbodies().size(), 9u);  // root, body, head, two ears, four legs
  for (auto& b : rabbit->ragdollRigidbodies())
    EXPECT_TRUE(b.get() == rabbit->rb() || b->isKinematic());
  // The head and the body are targets for the shotgun, from the player's eye height.
  auto* physics = e->Get<platform::Physics>();
  auto hit = physics->Raycast({0, 1.6f, -10}, {0, -0.03f, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().layer, Layers::Ai);
  EXPECT_EQ(hit->collider->gameObject().GetComponentInParent<MonsterRabbit>(), rabbit);
  // Walking moves the legs through the animation.
  auto* leg = rabbit->transform().Find("Body")->Find("Front Leg L");
  ASSERT_NE(leg, nullptr);
  rabbit->SetEnabled(false);  // left alone, so the test drives the animation
  rabbit->animator->SetFloat("Move", 1);
  Run(0.3f);
  EXPECT_GT(Quaternion::Angle(leg->localRotation(), Quaternion::identity()), 5.0f);
}

TEST_F(RabbitContentTest, DiesIntoARagdollThatHangsTogetherAndIsRemoved) {
  Run(1);
  Ref<GameObject> root = &rabbit->gameObject();
  rabbit->TakeDamage(40);
  rabbit->TakeDamage(40);
  rabbit->TakeDamage(40);
  Run(0.1f);
  ASSERT_TRUE(rabbit->isDead());
  Run(0.5f);
  std::vector<platform::Joint*> joints = root->GetComponentsInChildren<platform::Joint>();
  ASSERT_EQ(joints.size(), 7u);
  for (auto* j : joints) EXPECT_TRUE(j->isHolding()) << j->gameObject().name;
  Run(3);
  // Limp on the ground, every limb still at its joint.
  Transform* body = root->transform().Find("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_LT(body->position().y, 0.6f);
  for (auto* j : joints) {
    EXPECT_LT(Vector3::Distance(j->worldAnchor(), j->connectedWorldAnchor()), 0.05f)
        << j->gameObject().name;
    EXPECT_GT(j->transform().position().y, -0.2f) << j->gameObject().name;  // not through it
  }
  Run(2);
  EXPECT_FALSE(root);
  EXPECT_EQ(e->Get<platform::Physics>()->holdingJointCount(), 0);
}

}  // namespace
}  // namespace mm
