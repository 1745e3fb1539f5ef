// The car as the game scene holds it, with the real vehicle controller, physics, input and
// the settings file: a drive end to end, and the levels found again after a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "car/CarDistanceTracker.h"
#include "car/CarEnterExit.h"
#include "car/CarShared.h"
#include "car/FuelSystems.h"
#include "car/LightsControl.h"
#include "car/OilSystems.h"
#include "car/SpeedometerNeedle.h"
#include "car/TachometerNeedle.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "engine/services/input/InputService.h"
#include "engine/store/FileStore.h"
#include "engine/store/StoreService.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Button;
using platform::Text;
using platform::VehicleController;

constexpr float kDt = 0.02f;

// Everything the car needs, under one root that the caller brings alive.
struct CarScene {
  GameObject* level = nullptr;
  GameObject* car = nullptr;
  VehicleController* vc = nullptr;
  FuelSystems* fuel = nullptr;
  OilSystems* oil = nullptr;
  CarEnterExit* cee = nullptr;
  CarDistanceTracker* odometer = nullptr;
  Text* odometerLabel = nullptr;
  GameObject *player = nullptr, *playerUI = nullptr, *carCamera = nullptr, *carUI = nullptr;
  Button *engineButton = nullptr, *exitButton = nullptr;
  Transform* exitPoint = nullptr;

  // `level` is the root the scene gives, already placed in its scene.
  void Build(Engine& e, GameObject& root) {
    level = &root;
    Transform* lt = &level->transform();
    GameObject& ground = e.CreateObject("Ground", lt);
    ground.AddComponent<platform::BoxCollider>(Vector3{0, -1, 0}, Vector3{20000, 2, 20000});

    car = &e.CreateObject("Car", lt);
    car->tag = "Car";
    car->layer = Layers::Vehicle;
    car->transform().SetPosition({0, 0.6f, 0});
    car->AddComponent<platform::BoxCollider>(Vector3{0, 0.4f, 0}, Vector3{1.7f, 0.8f, 4.0f});
    vc = &car->AddComponent<VehicleController>();
    fuel = &car->AddComponent<FuelSystems>();
    oil = &car->AddComponent<OilSystems>();
    cee = &car->AddComponent<CarEnterExit>();
    car->AddComponent<LightsControl>();
    odometer = &car->AddComponent<CarDistanceTracker>();

    carCamera = &e.CreateObject("CarCamera", &car->transform());
    carCamera->SetActive(false);
    exitPoint = &e.CreateObject("ExitPoint", &car->transform()).transform();
    exitPoint->SetLocalPosition({-1.6f, 0.4f, 0.3f});
    GameObject& dash = e.CreateObject("Dashboard", &car->transform());
    e.CreateObject("SpeedNeedle", &dash.transform()).AddComponent<SpeedometerNeedle>();
    e.CreateObject("RevNeedle", &dash.transform()).AddComponent<TachometerNeedle>();

    GameObject& canvas = e.CreateObject("Canvas", lt);
    canvas.AddComponent<platform::Canvas>();
    carUI = &e.CreateObject("CarUI", &canvas.transform());
    carUI->SetActive(false);
    engineButton = &e.CreateObject("EngineButton", &carUI->transform()).AddComponent<Button>();
    exitButton = &e.CreateObject("ExitButton", &carUI->transform()).AddComponent<Button>();
    odometerLabel = &e.CreateObject("Odometer", &carUI->transform()).AddComponent<Text>();
    playerUI = &e.CreateObject("PlayerUI", &canvas.transform());
    player = &e.CreateObject("Player", lt);
    player->transform().SetPosition({-4, 1, 0});

    cee->carCamera = carCamera;
    cee->carUI = carUI;
    cee->playerObject = player;
    cee->playerUI = playerUI;
    cee->exitPlayerPosition = exitPoint;
    cee->startStopEngine = engineButton;
    cee->exitCar = exitButton;
    odometer->distanceText = odometerLabel;
  }
};

// One game run over the settings file in `dir`.
struct GameRun {
  explicit GameRun(const std::string& dir) {
    store = &InstallStore(te.engine, dir);
    platform::InstallPhysics(te.engine);
    input = &InstallInput(te.engine);
  }
  // The car straight in the start-up scene.
  CarScene& Start(const std::function<void(CarScene&)>& setup = {}) {
    GameObject& root = te->CreateObject("Level");
    root.SetActive(false);
    scene.Build(te.engine, root);
    if (setup) setup(scene);
    root.SetActive(true);
    return scene;
  }
  void Seconds(float s) { te->RunFrames(static_cast<int>(s / kDt + 0.5f), kDt); }

  test::TestEngine te;
  StoreService* store = nullptr;
  InputService* input = nullptr;
  CarScene scene;
};

float StoredIn(const std::string& dir, const char* key) {
  test::TestEngine probe;
  FileStore file(dir + "/" + kStoreFileName, probe->log());
  EXPECT_EQ(file.Load(), FileStore::LoadResult::Loaded);
  EXPECT_TRUE(file.HasKey(key)) << key;
  return file.GetFloat(key, -1);
}

TEST(CarIntegration, DriveTwoKilometresRunDryAndGetOut) {
  test::TempDir dir;
  GameRun run(dir.path());
  CarScene& s = run.Start([](CarScene& c) {
    c.vc->fuelLevel = 40;
    c.vc->useFuelConsumption = true;
  });

  // Aiming at the car and pressing use gets the player in.
  s.cee->EnterCar(s.player);
  EXPECT_FALSE(s.player->activeSelf());
  EXPECT_TRUE(s.carUI->activeSelf());
  ASSERT_TRUE(s.fuel->HasFuel());
  s.engineButton->onClick.Invoke();
  run.Seconds(1.2f);
  ASSERT_TRUE(s.vc->engineRunning());
  ASSERT_TRUE(s.vc->canControl);

  run.input->SetAxis(platform::Axes::Throttle, 1);
  int frames = 0;
  while (s.odometer->totalDistance() < 2.0f && frames < 20 * 60 * 50) {
    run.te->Tick(kDt);
    ++frames;
  }
  ASSERT_GE(s.odometer->totalDistance(), 2.0f);
  EXPECT_EQ(s.odometerLabel->text, "2KM");
  // The car really went that far, within what the wheels slip.
  const Vector3 drove = s.car->transform().position();
  EXPECT_NEAR(std::hypot(drove.x, drove.z) / 1000, 2.0f, 0.1f);
  // Saved every 10 s of running: the file holds a distance at most 10 s behind (once the
  // background writer has written the last save).
  ASSERT_TRUE(run.store->Flush());
  const float stored = StoredIn(dir.path(), "PlayerDistance");
  EXPECT_GT(stored, 1.0f);
  EXPECT_LE(stored, s.odometer->totalDistance());
  EXPECT_GE(stored, s.odometer->totalDistance() - 10 * s.vc->speed() / 3600);
  EXPECT_LT(s.vc->fuelLevel, 40);
  EXPECT_LT(s.oil->currentOilLevel, 100);

  // Nearly dry: the controller stops the engine itself once the tank is empty.
  s.vc->fuelLevel = 0.02f;
  int guard = 0;
  while (s.vc->engineRunning() && ++guard < 3000) run.te->Tick(kDt);
  ASSERT_FALSE(s.vc->engineRunning());
  EXPECT_FALSE(s.fuel->HasFuel());
  EXPECT_TRUE(s.vc->canControl);
  s.engineButton->onClick.Invoke();  // refused
  run.Seconds(2);
  EXPECT_FALSE(s.vc->engineRunning());
  EXPECT_FALSE(s.vc->engineStarting());
  EXPECT_TRUE(s.vc->canControl);

  // Rolling to a stop, then out.
  run.input->SetAxis(platform::Axes::Throttle, 0);
  run.input->SetAxis(platform::Axes::Brake, 1);
  run.Seconds(8);
  const Vector3 exitAt = s.exitPoint->position();
  s.exitButton->onClick.Invoke();
  const Vector3 p = s.player->transform().position();
  EXPECT_NEAR(p.x, exitAt.x, 1e-3);
  EXPECT_NEAR(p.y, exitAt.y, 1e-3);
  EXPECT_NEAR(p.z, exitAt.z, 1e-3);
  EXPECT_GT(std::hypot(p.x, p.z), 1900);
  EXPECT_TRUE(s.player->activeSelf());
  EXPECT_TRUE(s.playerUI->activeSelf());
  EXPECT_FALSE(s.carCamera->activeSelf());
  EXPECT_FALSE(s.carUI->activeSelf());
  EXPECT_FALSE(s.vc->canControl);
  EXPECT_FALSE(s.vc->engineRunning());

  const float distance = s.odometer->totalDistance();
  const float fuel = s.vc->fuelLevel;
  const float oil = s.oil->currentOilLevel;
  run.te->Quit();  // the car is gone after this
  EXPECT_FLOAT_EQ(StoredIn(dir.path(), "PlayerDistance"), distance);
  EXPECT_FLOAT_EQ(StoredIn(dir.path(), "CurrentFuel"), fuel);
  EXPECT_FLOAT_EQ(StoredIn(dir.path(), "CurrentOil"), oil);
}

struct Levels {
  float fuel, oil, distance;
};

// Drives a little, then leaves the levels at odd values between two periodic saves.
Levels PlayAndLeaveLevels(GameRun& run, CarScene& s) {
  s.cee->EnterCar(s.player);
  s.engineButton->onClick.Invoke();
  run.input->SetAxis(platform::Axes::Throttle, 1);
  run.Seconds(13.3f);
  run.input->SetAxis(platform::Axes::Throttle, 0);
  s.vc->fuelLevel = 23.5f;
  s.oil->currentOilLevel = 61.25f;
  return {s.vc->fuelLevel, s.oil->currentOilLevel, s.odometer->totalDistance()};
}

void ExpectFound(const std::string& dir, const Levels& was) {
  GameRun next(dir);
  CarScene& s = next.Start();
  EXPECT_FLOAT_EQ(s.vc->fuelLevel, was.fuel);
  EXPECT_FLOAT_EQ(s.oil->currentOilLevel, was.oil);
  EXPECT_FLOAT_EQ(s.odometer->totalDistance(), was.distance);
  EXPECT_EQ(s.odometerLabel->text, car::DistanceLabel(was.distance));
}

TEST(CarIntegration, AfterQuitARestartFindsFuelOilAndDistanceAsTheyWere) {
  test::TempDir dir;
  Levels was{};
  {
    GameRun run(dir.path());
    CarScene& s = run.Start();
    was = PlayAndLeaveLevels(run, s);
    ASSERT_GT(was.distance, 0.05f);
    run.te->Quit();
  }
  ExpectFound(dir.path(), was);
}

// Going back to the menu unloads the game scene: nothing since the last periodic save is lost.
TEST(CarIntegration, LeavingTheGameSceneKeepsFuelOilAndDistance) {
  test::TempDir dir;
  Levels was{};
  {
    GameRun run(dir.path());
    CarScene* scene = &run.scene;
    run.te->scenes().Register("Menu", [](SceneBuild& b) { b.CreateObject("MenuRoot"); });
    run.te->scenes().Register("Game", [scene](SceneBuild& b) {
      b.Step([scene, &b] { scene->Build(b.engine(), b.CreateObject("Level")); });
    });
    ASSERT_TRUE(run.te->scenes().LoadSceneImmediate("Game"));
    was = PlayAndLeaveLevels(run, *scene);
    ASSERT_GT(was.distance, 0.05f);
    auto load = run.te->scenes().LoadSceneAsync("Menu");
    while (!load->isDone()) run.te->Tick(kDt);
    // The file already holds the levels, before any quit, once the background writer is done.
    ASSERT_TRUE(run.store->Flush());
    EXPECT_FLOAT_EQ(StoredIn(dir.path(), "CurrentFuel"), was.fuel);
    EXPECT_FLOAT_EQ(StoredIn(dir.path(), "CurrentOil"), was.oil);
    EXPECT_FLOAT_EQ(StoredIn(dir.path(), "PlayerDistance"), was.distance);
  }
  ExpectFound(dir.path(), was);
}

}  // namespace
}  // namespace mm
