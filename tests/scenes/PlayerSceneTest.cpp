// The player on foot in the real game scene, headless: the survival levels where the other
// parts look for them, the shops of the gas stations, and the whole loop played through the
// on-screen buttons: into a shop, water, a canister to the car, the inventory, and away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneTestSupport.h"
#include "car/CarEnterExit.h"
#include "car/OilSystems.h"
#include "combat/GunSystems.h"
#include "combat/MonsterRabbit.h"
#include "core/Engine.h"
#include "engine/services/input/InputService.h"
#include "platform/Physics.h"
#include "platform/Sky.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"
#include "platform/Walker.h"
#include "player/CanisterFuel.h"
#include "player/CanisterOil.h"
#include "player/DoorSound.h"
#include "player/PlayerHealthSystems.h"
#include "player/PlayerInventory.h"
#include "player/PlayerRaycast.h"
#include "player/PlayerStaminaSystems.h"
#include "player/PlayerWaterSystems.h"
#include "player/TakeObject.h"
#include "scenes/CursorPanel.h"
#include "scenes/GameScenes.h"
#include "scenes/GameSetup.h"
#include "scenes/ItemTemplates.h"
#include "scenes/StationShop.h"
#include "support/TestSupport.h"
#include "world/GasStationSpawner.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

constexpr float kDt = 1.0f / 60.0f;

float Yaw(Vector3 forward) {
  return std::atan2(forward.x, forward.z) * kRad2Deg;
}
float Wrap(float degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  return degrees;
}

class PlayerSceneTest : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_TRUE(test::SetUpGameScene(engine.engine, dir.path()));
    car = engine->FindFirstObjectOfType<CarEnterExit>();
    ASSERT_NE(car, nullptr);
    vc = car->gameObject().GetComponent<platform::VehicleController>();
    body = car->playerObject.get();
    ASSERT_NE(body, nullptr);
    walker = body->GetComponent<platform::FirstPersonWalker>();
    hands = body->GetComponent<PlayerRaycast>();
    inventory = body->GetComponent<PlayerInventory>();
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(hands, nullptr);
    ASSERT_NE(inventory, nullptr);
    ui = engine->Get<platform::Ui>();
    input = engine->Get<InputService>();
    // These tests are about the hands, not the fight: the creatures that prowl behind the
    // stations and on the sand are taken away.
    Run(1);
    for (auto* rabbit : engine->FindObjectsOfType<MonsterRabbit>(true))
      engine->Destroy(&rabbit->gameObject());
    Run(1);
  }
  void Run(int frames) { engine->RunFrames(frames, kDt); }
  void Seconds(float s) { Run(static_cast<int>(std::ceil(s / kDt))); }

  Vector3 Eye() const { return hands->raycastCamera->transform().position(); }
  // Turns the body and pitches the eyes toward a point, through the look input.
  void AimAt(Vector3 p) {
    for (int i = 0; i < 3; ++i) {
      Vector3 d = p - Eye();
      float yaw = Wrap(std::atan2(d.x, d.z) * kRad2Deg - Yaw(body->transform().forward()));
      float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg - walker->pitch();
      input->AddLookDelta({yaw, pitch});
      Run(1);
    }
  }
  void AimAt(const GameObject& o) {
    const auto* c = o.GetComponent<platform::Collider>();
    AimAt(c ? c->bounds().center : o.transform().position());
  }
  // Walks toward a point (feet level) until within `within` metres; false when stuck.
  bool WalkTo(Vector3 p, float within = 0.4f, float seconds = 20) {
    for (int f = 0; f < static_cast<int>(seconds / kDt); ++f) {
      Vector3 d = p - body->transform().position();
      if (std::sqrt(d.x * d.x + d.z * d.z) < within) {
        input->SetAxis(platform::Axes::Vertical, 0);
        Run(1);
        return true;
      }
      float yaw = Wrap(std::atan2(d.x, d.z) * kRad2Deg - Yaw(body->transform().forward()));
      input->AddLookDelta({yaw, 0});
      input->SetAxis(platform::Axes::Vertical, 1);
      Run(1);
    }
    input->SetAxis(platform::Axes::Vertical, 0);
    Run(1);
    return false;
  }
  // A step in front of the shelf an item stands on.
  static Vector3 InFrontOf(const GameObject& item) {
    const Transform& shelf = item.parentObject()->transform();
    return item.transform().position() + shelf.forward() * 1.0f;
  }
  std::string Prompt() const { return hands->interactText ? hands->interactText->text : ""; }
  bool Shown(const Ref<platform::Button>& b) const {
    return b && b->gameObject().activeInHierarchy();
  }
  // The use button as a player presses it: the prompt's action, then a frame.
  void Use() {
    ASSERT_TRUE(Shown(hands->useButton)) << "prompt: " << Prompt();
    ASSERT_TRUE(ui->Click(*hands->useButton));
    Run(1);
  }

  test::TempDir dir;
  // A world with a gas station within a short walk of the start.
  test::TestEngine engine{3019};
  CarEnterExit* car = nullptr;
  platform::VehicleController* vc = nullptr;
  GameObject* body = nullptr;
  platform::FirstPersonWalker* walker = nullptr;
  PlayerRaycast* hands = nullptr;
  PlayerInventory* inventory = nullptr;
  platform::Ui* ui = nullptr;
  InputService* input = nullptr;
};

// The station nearest the start, by its door.
struct Station {
  GameObject* root = nullptr;
  GameObject* hinge = nullptr;
  Vector3 doorMid, out;  // the doorway's middle at ground level; out of the shop
};

Station StationOf(GameObject& root) {
  Station s;
  s.root = &root;
  for (auto* d : root.GetComponentsInChildren<DoorSound>()) s.hinge = &d->gameObject();
  if (!s.hinge) return s;
  // The closed panel's middle, at the hinge's (ground) height.
  s.out = s.hinge->transform().forward();
  for (auto* c : s.hinge->GetComponentsInChildren<platform::Collider>())
    if (c->gameObject().CompareTag("Door")) s.doorMid = c->bounds().center;
  s.doorMid.y = s.hinge->transform().position().y;
  return s;
}

// One of the scene's own station templates, placed as the spawner places them: 15 m to the
// left of the road, facing it, on the start tile, with the props cleared round it. (Where
// the spawner puts its stations depends on the random draws of the whole world.)
Station PlaceStation(Engine& e, size_t which) {
  auto* spawner = e.FindFirstObjectOfType<GasStationSpawner>();
  auto* road = e.FindFirstObjectOfType<RoadGenerator>();
  GameObject* tile = e.Find("StartPlane");
  if (!spawner || !road || !tile || which >= spawner->gasStationPrefabs.size()) return {};
  const Vector3 marker = road->GetRoadMarkers()[1];  // beside the start
  const Vector3 at{marker.x - 15, 0, marker.z + 30};
  GameObject& st = e.Instantiate(*spawner->gasStationPrefabs[which], at,
                                 Quaternion::Euler(0, 90, 0), &tile->transform());
  st.name = "GasStation";
  // The creatures keep away: these tests are about the shop, not the fight.
  for (auto* rabbit : e.FindObjectsOfType<MonsterRabbit>(true))
    rabbit->gameObject().SetActive(false);
  for (auto* c : e.Get<platform::Physics>()->OverlapSphere(at, 22))
    if (c->gameObject().name.rfind("Cactus_", 0) == 0 ||
        c->gameObject().name.rfind("Cliff_", 0) == 0)
      e.Destroy(&c->gameObject());
  return StationOf(st);
}

template <class T>
GameObject* NearestWith(GameObject& root, Vector3 from, bool (*want)(const T&)) {
  GameObject* best = nullptr;
  for (T* t : root.GetComponentsInChildren<T>())
    if (want(*t) && (!best || Vector3::Distance(t->transform().position(), from) <
                                  Vector3::Distance(best->transform().position(), from)))
      best = &t->gameObject();
  return best;
}

TEST_F(PlayerSceneTest, SurvivalSitsWhereTheOtherPartsLookForIt) {
  Start();
  Run(2);
  auto* health = body->GetComponent<PlayerHealthSystems>();
  ASSERT_NE(health, nullptr);
  // Beside the collider the creature finds on layer "Player".
  auto* capsule = body->GetComponent<platform::CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  EXPECT_EQ(body->layer, Layers::Player);
  auto* water = engine->FindFirstObjectOfType<PlayerWaterSystems>();
  auto* stamina = engine->FindFirstObjectOfType<PlayerStaminaSystems>();
  ASSERT_NE(water, nullptr);
  ASSERT_NE(stamina, nullptr);
  EXPECT_EQ(water->healthSystems.get(), health);
  EXPECT_EQ(stamina->playerController.get(), walker);
  EXPECT_EQ(stamina->carController.get(), vc);
  // Water and stamina stay in play in the car: not on the body the car switches off.
  EXPECT_FALSE(water->transform().IsChildOf(&body->transform()));
  EXPECT_FALSE(stamina->transform().IsChildOf(&body->transform()));
  EXPECT_EQ(hands->waterSystems.get(), water);
  EXPECT_EQ(hands->healthSystems.get(), health);
  EXPECT_EQ(hands->staminaSystems.get(), stamina);
  EXPECT_EQ(hands->carController.get(), vc);
  EXPECT_EQ(hands->oilSystems.get(), car->gameObject().GetComponent<OilSystems>());
  EXPECT_EQ(inventory->playerRaycast.get(), hands);
  EXPECT_EQ(hands->inventory.get(), inventory);
  // The bars show on foot and in the car.
  for (bool inCar : {false, true}) {
    if (inCar) {
      car->EnterCar(body);
      Run(2);
    }
    for (auto* bar : {health->playerBar.get(), water->waterBar.get(), stamina->staminaBar.get()}) {
      ASSERT_NE(bar, nullptr);
      EXPECT_TRUE(bar->isActiveAndEnabled()) << (inCar ? "in the car" : "on foot");
    }
  }
  // Thirst goes on in the car, and the water bar with it.
  water->waterLevel = 50;
  Seconds(2);
  EXPECT_NEAR(water->waterLevel, 49, 0.05f);
  EXPECT_NEAR(water->waterBar->fillAmount, 0.49f, 0.001f);
}

// The shotgun lying by the car: into the hand, into the inventory and out again, its fire
// and reload buttons following it, its ammunition kept.
TEST_F(PlayerSceneTest, TheShotgunGoesIntoTheGunSlotAndComesBack) {
  Start();
  Seconds(1);
  auto* gun = engine->FindFirstObjectOfType<GunSystems>();
  ASSERT_NE(gun, nullptr);
  ASSERT_TRUE(inventory->shootButton);
  ASSERT_TRUE(inventory->reloadButton);
  EXPECT_FALSE(inventory->shootButton->activeInHierarchy());
  ASSERT_TRUE(WalkTo(gun->transform().position(), 1.3f));
  AimAt(gun->gameObject());
  ASSERT_EQ(Prompt(), "Shotgun");
  Use();
  ASSERT_EQ(hands->currentGunSystems.get(), gun);
  EXPECT_TRUE(inventory->shootButton->activeInHierarchy());
  EXPECT_TRUE(inventory->reloadButton->activeInHierarchy());
  const int magazine = gun->currentAmmo(), reserve = gun->totalAmmo();
  input->SetButton("Store", true);  // F
  Run(1);
  input->SetButton("Store", false);
  Run(1);
  EXPECT_FALSE(hands->currentTakenObject);
  EXPECT_FALSE(gun->gameObject().activeSelf());
  EXPECT_FALSE(inventory->shootButton->activeInHierarchy());
  ASSERT_TRUE(Shown(inventory->gunButton));
  EXPECT_EQ(inventory->gunButtonText->text, "1");
  input->SetButton("Slot4", true);  // 4
  Run(1);
  input->SetButton("Slot4", false);
  Run(1);
  ASSERT_EQ(hands->currentGunSystems.get(), gun);
  EXPECT_TRUE(gun->gameObject().activeInHierarchy());
  EXPECT_TRUE(inventory->shootButton->activeInHierarchy());
  EXPECT_FALSE(Shown(inventory->gunButton));
  EXPECT_EQ(gun->currentAmmo(), magazine);
  EXPECT_EQ(gun->totalAmmo(), reserve);
}

// Each test with each of the two station templates.
class StationTest : public PlayerSceneTest, public ::testing::WithParamInterface<size_t> {
 protected:
  // The game started and the station under test placed beside the start, its stock settled.
  void StartAtStation() {
    Start();
    Run(30);
    st = PlaceStation(engine.engine, GetParam());
    ASSERT_NE(st.root, nullptr);
    ASSERT_NE(st.hinge, nullptr);
    Seconds(1);  // its stock settles on the shelves
  }
  Station st;
};
INSTANTIATE_TEST_SUITE_P(BothStations, StationTest, ::testing::Values(0u, 1u));

TEST_P(StationTest, ItemsCanistersAndShellsLieWhereTheRayLooks) {
  ASSERT_NO_FATAL_FAILURE(StartAtStation());
  int water = 0, bandages = 0, cans = 0, fuel = 0, oil = 0, shells = 0;
  for (auto* c : st.root->GetComponentsInChildren<platform::Collider>()) {
    GameObject& o = c->gameObject();
    if (o.layer != Layers::Items) continue;
    EXPECT_TRUE(scenes::kInteractionLayers & Layers::Bit(o.layer));
    EXPECT_NE(o.GetComponent<platform::Rigidbody>(), nullptr) << o.name;
    if (auto* t = o.GetComponent<TakeObject>()) {
      water += t->isWater;
      bandages += t->isBandageRoll;
      cans += t->isCans;
    }
    fuel += o.GetComponent<CanisterFuel>() != nullptr;
    oil += o.GetComponent<CanisterOil>() != nullptr;
    shells += o.CompareTag("AmmoShotgun");
  }
  EXPECT_GE(water, 3);
  EXPECT_GE(bandages, 2);
  EXPECT_GE(cans, 3);
  EXPECT_GE(fuel, 1);
  EXPECT_GE(oil, 1);
  EXPECT_GE(shells, 1);
  // Settled: nothing fell off its shelf through the boards.
  Seconds(3);
  for (auto* t : st.root->GetComponentsInChildren<TakeObject>())
    EXPECT_GT(t->transform().position().y, st.root->transform().position().y - 0.05f);
  // The inventory's templates carry their markers and bodies on the ray's layer.
  for (const TemplateRef& tpl :
       {inventory->waterPrefab, inventory->bandagePrefab, inventory->cansPrefab}) {
    ASSERT_TRUE(tpl);
    GameObject& o = engine->Instantiate(*tpl, Vector3{0, 50, 0}, Quaternion::identity());
    EXPECT_NE(o.GetComponent<TakeObject>(), nullptr) << tpl->name;
    EXPECT_NE(o.GetComponent<platform::Rigidbody>(), nullptr) << tpl->name;
    EXPECT_EQ(o.layer, Layers::Items);
    engine->Destroy(&o);
  }
  EXPECT_TRUE(inventory->waterPrefab != inventory->bandagePrefab);
  EXPECT_TRUE(inventory->waterPrefab->name == "Water");
}

TEST_F(PlayerSceneTest, WaterRunsOutAndTheLosePanelShows) {
  Start();
  Run(5);
  auto* water = engine->FindFirstObjectOfType<PlayerWaterSystems>();
  auto* health = body->GetComponent<PlayerHealthSystems>();
  ASSERT_TRUE(health->panelLose);
  EXPECT_FALSE(health->panelLose->activeInHierarchy());
  // Two seconds of water left, and one point of health.
  water->waterLevel = water->waterDecreaseRate * 2;
  health->healthPlayer = 1;
  Seconds(2.5f);
  EXPECT_FLOAT_EQ(water->waterLevel, 0);
  EXPECT_GT(health->healthPlayer, 0);
  EXPECT_FALSE(health->panelLose->activeInHierarchy());
  Seconds(1);
  EXPECT_FLOAT_EQ(health->healthPlayer, 0);
  ASSERT_TRUE(health->panelLose->activeInHierarchy());
  // It wants the pointer, lies over the game and stays.
  EXPECT_NE(health->panelLose->GetComponent<CursorPanel>(), nullptr);
  Seconds(2);
  EXPECT_TRUE(health->panelLose->activeInHierarchy());
  // Start again: a new run of the scene with full levels.
  platform::Button* again = nullptr;
  for (auto* b : health->panelLose->GetComponentsInChildren<platform::Button>()) again = b;
  ASSERT_NE(again, nullptr);
  Vector2 c = again->gameObject().GetComponent<platform::RectTransform>()->rect().center();
  EXPECT_EQ(ui->SelectableAt(c), again);
  input->SetButton("Submit", true);  // Enter, as shown on the button
  Run(1);
  input->SetButton("Submit", false);
  Run(10);
  auto* fresh = engine->FindFirstObjectOfType<PlayerHealthSystems>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, health);
  EXPECT_FLOAT_EQ(fresh->healthPlayer, fresh->maxHealth);
  EXPECT_FALSE(fresh->panelLose->activeInHierarchy());
}

TEST_F(PlayerSceneTest, ThirstInTheCarShowsTheLosePanelThere) {
  Start();
  Run(5);
  car->EnterCar(body);
  Run(2);
  auto* water = engine->FindFirstObjectOfType<PlayerWaterSystems>();
  auto* health = body->GetComponent<PlayerHealthSystems>();
  water->waterLevel = 0;
  health->healthPlayer = 0.5f;
  Seconds(1);
  EXPECT_FLOAT_EQ(health->healthPlayer, 0);
  EXPECT_FLOAT_EQ(health->playerBar->fillAmount, 0);
  EXPECT_TRUE(health->panelLose->activeInHierarchy());
}

TEST_P(StationTest, TheBedFadesToBlackMovesTheClockAndFillsStamina) {
  ASSERT_NO_FATAL_FAILURE(StartAtStation());
  GameObject* bed = nullptr;
  for (auto* c : st.root->GetComponentsInChildren<platform::Collider>())
    if (c->gameObject().CompareTag("Bed")) bed = &c->gameObject();
  ASSERT_NE(bed, nullptr);
  // Into the back room, in front of the bed.
  walker->Teleport(bed->transform().position() + st.out * 0.9f);
  Run(10);
  AimAt(*bed);
  EXPECT_EQ(Prompt(), "Bed");
  auto* stamina = engine->FindFirstObjectOfType<PlayerStaminaSystems>();
  stamina->staminaLevel = 20;
  auto* sky = engine->FindFirstObjectOfType<platform::SkyCore>();
  const float before = sky->timeline();
  auto* fade = hands->bedAnimationObject->GetComponent<platform::Image>();
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->color.a, 0);
  Use();
  Seconds(0.9f);
  EXPECT_NEAR(fade->color.a, 1, 0.01f);  // black before the clock jumps
  Seconds(0.2f);
  float expect = before + 8;
  if (expect > 24) expect -= 24;
  EXPECT_NEAR(sky->timeline(), expect, 0.1f);
  EXPECT_FLOAT_EQ(stamina->staminaLevel, stamina->maxStamina);
  Seconds(2);
  EXPECT_NEAR(fade->color.a, 0, 0.01f);  // and back
  EXPECT_FALSE(fade->raycastTarget);
}

// The loop a new player plays, through the on-screen buttons.
TEST_P(StationTest, IntoTheShopToTheCarAndAway) {
  ASSERT_NO_FATAL_FAILURE(StartAtStation());
  auto* doorTween = st.hinge->GetComponent<platform::TweenAnimation>();
  auto* doorSound = st.hinge->GetComponent<DoorSound>();
  GameObject* door = nullptr;
  for (auto* c : st.hinge->GetComponentsInChildren<platform::Collider>())
    if (c->gameObject().CompareTag("Door")) door = &c->gameObject();
  ASSERT_NE(door, nullptr);
  // The car waits on the road in front of the station, its driver's side (and the filler
  // cap) toward it; the player stands at the shop.
  const Vector3 along = Vector3::Cross(st.out, Vector3::up()).normalized();
  car->transform().SetPositionAndRotation(st.doorMid + st.out * 14 + Vector3{0, 0.8f, 0},
                                          Quaternion::LookRotation(along));
  walker->Teleport(st.doorMid + st.out * 2.5f);
  Seconds(1.5f);

  // The door is shut: it stops the player.
  AimAt(*door);
  EXPECT_EQ(Prompt(), "Door");
  EXPECT_FALSE(WalkTo(st.doorMid - st.out * 2, 0.4f, 2));
  EXPECT_GT(Vector3::Dot(body->transform().position() - st.doorMid, st.out), 0.0f);
  ASSERT_TRUE(WalkTo(st.doorMid + st.out * 2));
  // Open it: it swings once, with its sound.
  AimAt(*door);
  ASSERT_EQ(Prompt(), "Door");
  Use();
  EXPECT_TRUE(doorTween->IsPlaying());
  EXPECT_TRUE(doorSound->isDoorOpen());
  ASSERT_TRUE(doorSound->doorSound);
  EXPECT_EQ(doorSound->doorSound->clip, doorSound->openDoor);
  Seconds(1.2f);
  EXPECT_FALSE(doorTween->IsPlaying());
  EXPECT_TRUE(doorSound->isDoorOpen());  // one sound for the one movement
  ASSERT_TRUE(WalkTo(st.doorMid - st.out * 2.0f)) << "walks in through the open door, past it";

  // Water from the shelf, drunk.
  auto* water = engine->FindFirstObjectOfType<PlayerWaterSystems>();
  water->waterLevel = 40;
  GameObject* bottle = NearestWith<TakeObject>(*st.root, body->transform().position(),
                                               [](const TakeObject& t) { return t.isWater; });
  ASSERT_NE(bottle, nullptr);
  ASSERT_TRUE(WalkTo(InFrontOf(*bottle))) << "to the shelf";
  AimAt(*bottle);
  ASSERT_EQ(Prompt(), "Water");
  EXPECT_TRUE(Shown(hands->takeToInventoryButton));
  Use();
  ASSERT_EQ(hands->currentTakenObject.get(), bottle);
  EXPECT_TRUE(Shown(hands->DropButton));
  AimAt(Eye() + Vector3{0, 5, 0.2f});  // the ceiling: no target, the use button drinks
  EXPECT_EQ(Prompt(), "");
  Use();
  EXPECT_NEAR(water->waterLevel, water->maxWater, 0.05f);  // less a frame of thirst
  EXPECT_FALSE(hands->currentTakenObject);

  // A bandage into the inventory straight from the shelf, out into the hand, back again.
  GameObject* roll = NearestWith<TakeObject>(*st.root, body->transform().position(),
                                             [](const TakeObject& t) { return t.isBandageRoll; });
  ASSERT_NE(roll, nullptr);
  ASSERT_TRUE(WalkTo(InFrontOf(*roll))) << "to the other shelf";
  Ref<GameObject> rollRef(roll);
  AimAt(*roll);
  ASSERT_EQ(Prompt(), "Bandages");
  ASSERT_TRUE(Shown(hands->takeToInventoryButton));
  ASSERT_TRUE(ui->Click(*hands->takeToInventoryButton));
  Run(1);
  EXPECT_FALSE(rollRef);
  EXPECT_EQ(inventory->bandageCount, 1);
  ASSERT_TRUE(Shown(inventory->bandageButton));
  EXPECT_EQ(inventory->bandageButtonText->text, "1");
  input->SetButton("Slot2", true);  // the key shown on the slot
  Run(1);
  input->SetButton("Slot2", false);
  Run(1);
  ASSERT_TRUE(hands->currentTakenObject);
  EXPECT_EQ(hands->currentTakenObject->name, "Bandage");
  EXPECT_EQ(inventory->bandageCount, 0);
  EXPECT_FALSE(Shown(inventory->bandageButton));
  ASSERT_TRUE(Shown(hands->takeToInventoryButton));
  ASSERT_TRUE(ui->Click(*hands->takeToInventoryButton));
  Run(1);
  EXPECT_FALSE(hands->currentTakenObject);
  EXPECT_EQ(inventory->bandageCount, 1);

  // Out to the pumps for a fuel canister.
  ASSERT_TRUE(WalkTo(st.doorMid - st.out * 1.5f)) << "back to the door";
  ASSERT_TRUE(WalkTo(st.doorMid + st.out * 2)) << "out of the shop";
  GameObject* can = NearestWith<CanisterFuel>(*st.root, body->transform().position(),
                                              [](const CanisterFuel&) { return true; });
  ASSERT_NE(can, nullptr);
  ASSERT_TRUE(WalkTo(can->transform().position(), 1.3f));
  AimAt(*can);
  ASSERT_EQ(Prompt(), "Gasoline");
  EXPECT_FALSE(Shown(hands->takeToInventoryButton));
  Use();
  ASSERT_EQ(hands->currentTakenObject.get(), can);
  EXPECT_FALSE(Shown(hands->useButton));
  const float fuelValue = can->GetComponent<CanisterFuel>()->fuelValue;
  Ref<GameObject> canRef(can);

  // To the car's filler cap, and in with it.
  vc->fuelLevel = 20;
  GameObject* cap = nullptr;
  for (auto* c : car->gameObject().GetComponentsInChildren<platform::Collider>())
    if (c->gameObject().CompareTag("Fuel")) cap = &c->gameObject();
  ASSERT_NE(cap, nullptr);
  const Vector3 carLeft = -car->transform().right();
  const Vector3 target = cap->transform().position() + carLeft * 1.1f;
  // The way from the forecourt to the road crosses a dip where the player used to wedge
  // between the forecourt's edge and the road's verge.
  ASSERT_TRUE(WalkTo(target, 0.3f)) << "walks from the pumps to the car";
  AimAt(*cap);
  ASSERT_EQ(Prompt(), "REFUEL");
  Use();
  EXPECT_FLOAT_EQ(vc->fuelLevel, 20 + fuelValue);
  EXPECT_FALSE(canRef) << "the emptied canister is gone";
  EXPECT_FALSE(hands->currentTakenObject);

  // The bandage out again, poured over the wounds at the car, and into the car.
  auto* health = body->GetComponent<PlayerHealthSystems>();
  health->healthPlayer = 40;
  ASSERT_TRUE(ui->Click(*inventory->bandageButton));
  Run(1);
  ASSERT_TRUE(hands->currentTakenObject);
  AimAt(car->transform().position());
  EXPECT_EQ(Prompt(), "POUR");
  Use();
  EXPECT_FLOAT_EQ(health->healthPlayer, health->maxHealth);
  AimAt(car->transform().position());
  ASSERT_EQ(Prompt(), "GET IN THE CAR");
  input->SetButton("Use", true);  // E, as shown on the button
  Run(1);
  input->SetButton("Use", false);
  Run(1);
  ASSERT_TRUE(car->carUI->activeInHierarchy());
  EXPECT_FALSE(body->activeInHierarchy());

  // And away.
  ASSERT_TRUE(ui->Click(*car->startStopEngine));
  Seconds(vc->startDelay + 0.2f);
  ASSERT_TRUE(vc->engineRunning());
  const Vector3 from = car->transform().position();
  input->SetAxis(platform::Axes::Throttle, 1);
  Seconds(5);
  EXPECT_GT(Vector3::HorizontalDistance(car->transform().position(), from), 20.0f);
}

}  // namespace
}  // namespace mm

namespace mm {
namespace {

// Walking into the parked car, from behind, from its side and from the front, leaves it
// where it stands: the player weighs 80 kg, the car more than a tonne. (It settles a few
// centimetres on its springs meanwhile; a shove moved it metres.)
TEST_F(PlayerSceneTest, WalkingIntoTheParkedCarDoesNotShoveIt) {
  Start();
  Transform& ct = car->transform();
  const Vector3 fwd = ct.forward(), right = ct.right();
  struct Approach {
    const char* name;
    Vector3 from;
  };
  const Approach approaches[] = {{"behind", fwd * -6.0f},
                                 {"left", right * -4.0f},
                                 {"right", right * 4.0f},
                                 {"front", fwd * 6.0f}};
  for (const Approach& a : approaches) {
    SCOPED_TRACE(a.name);
    walker->Teleport(ct.position() + a.from);
    Run(30);
    const Vector3 before = ct.position();
    const Quaternion turn = ct.rotation();
    // Straight at the middle of the car for three seconds.
    WalkTo(ct.position(), 0.1f, 3);
    Run(60);
    EXPECT_LT(Vector3::Distance(ct.position(), before), 0.15f);
    EXPECT_GT(std::abs(Quaternion::Dot(ct.rotation(), turn)), 0.9995f);
    EXPECT_GT(ct.up().y, 0.99f) << "upright";
  }
}

}  // namespace
}  // namespace mm
