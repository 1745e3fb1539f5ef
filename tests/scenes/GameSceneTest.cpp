// The game scene loaded headless with every service: the endless world around the car, the
// player on foot beside it with the engine off, and a drive through the dashboard's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "SceneTestSupport.h"
#include "car/CarDistanceTracker.h"
#include "car/CarEnterExit.h"
#include "car/FuelSystems.h"
#include "car/LightsControl.h"
#include "car/OilSystems.h"
#include "car/RadioSystem.h"
#include "car/ReverseGearUI.h"
#include "core/Engine.h"
#include "engine/services/input/InputService.h"
#include "engine/store/StoreService.h"
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/RoadMesh.h"
#include "platform/Sky.h"
#include "platform/Translation.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"
#include "platform/Walker.h"
#include "scenes/EngineButtonLamp.h"
#include "scenes/GameScenes.h"
#include "scenes/GameSetup.h"
#include "scenes/PedalButton.h"
#include "scenes/TrackedObjectFollower.h"
#include "scenes/WorldTemplates.h"
#include "support/RoadDriver.h"
#include "support/TestSupport.h"
#include "world/PlaneGenerator.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Horizontal distance from a point to the road's polyline.
float DistanceToRoad(const std::deque<Vector3>& markers, Vector3 p) {
  float best = 1e9f;
  for (size_t i = 0; i + 1 < markers.size(); ++i) {
    Vector3 a = markers[i], b = markers[i + 1];
    Vector3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
    float t = Clamp01(Vector3::Dot(ap, ab) / std::max(1e-6f, Vector3::Dot(ab, ab)));
    best = std::min(best, (ap - ab * t).magnitude());
  }
  return best;
}

class GameSceneTest : public ::testing::Test {
 protected:
  // Sets the game up; `before` runs on the engine first (to put stored values in place).
  void Start(std::function<void(Engine&)> before = {}) {
    if (before) before(engine.engine);
    ASSERT_TRUE(test::SetUpGameScene(engine.engine, dir.path()));
    car = engine->FindFirstObjectOfType<CarEnterExit>();
    ASSERT_NE(car, nullptr);
    vc = car->gameObject().GetComponent<platform::VehicleController>();
    ASSERT_NE(vc, nullptr);
    ui = engine->Get<platform::Ui>();
    input = engine->Get<InputService>();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(input, nullptr);
  }
  void Run(int frames) { engine->RunFrames(frames, kDt); }
  Vector3 CarPosition() const { return car->transform().position(); }
  bool InCar() const { return car->carUI->activeInHierarchy(); }
  // The game opens on foot beside the car: get in.
  void GetIn() {
    car->EnterCar(car->playerObject.get());
    Run(1);
    ASSERT_TRUE(InCar());
  }
  // Gets in when on foot, starts the engine through its button and waits out the start delay.
  void StartEngine() {
    if (!InCar()) GetIn();
    ASSERT_TRUE(ui->Click(*car->startStopEngine));
    Run(static_cast<int>(std::ceil((vc->startDelay + 0.2f) / kDt)));
    ASSERT_TRUE(vc->engineRunning());
  }

  test::TempDir dir;
  test::TestEngine engine{2024};
  CarEnterExit* car = nullptr;
  platform::VehicleController* vc = nullptr;
  platform::Ui* ui = nullptr;
  InputService* input = nullptr;
};

TEST_F(GameSceneTest, EveryServiceIsInstalledAndTheGameOpensOnTheRoad) {
  Start();
  EXPECT_EQ(engine->scenes().buildOrder().front(), scenes::kStartUpScene);
  EXPECT_EQ(engine->scenes().activeScene().name(), scenes::kGameScene);
  EXPECT_NE(engine->Get<platform::Store>(), nullptr);
  EXPECT_NE(engine->Get<platform::Physics>(), nullptr);
  EXPECT_NE(engine->Get<platform::Audio>(), nullptr);
  EXPECT_NE(engine->Get<platform::Rendering>(), nullptr);
  EXPECT_NE(engine->Get<platform::Sky>(), nullptr);
  EXPECT_NE(engine->Get<platform::RoadMesh>(), nullptr);
  EXPECT_NE(engine->Get<platform::Translation>(), nullptr);
  EXPECT_NE(engine->Get<platform::Ads>(), nullptr);
  EXPECT_NE(engine->Get<platform::Analytics>(), nullptr);
  EXPECT_NE(engine->Get<platform::Tweens>(), nullptr);
  // The road's fallback material is a registered resource.
  EXPECT_NE(engine->Get<platform::Rendering>()->Materials().Load(RoadGenerator::kRoadMaterialPath),
            nullptr);
  // The shipped translations were found.
  EXPECT_EQ(engine->Get<platform::Translation>()->Translate("GET IN THE CAR"), "GET IN THE CAR");
  EXPECT_TRUE(engine.logLines.empty()) << engine.logLines.front();
}

TEST_F(GameSceneTest, UnknownSceneIsAnError) {
  GameOptions opts;
  opts.dataDir = dir.path();
  opts.scene = "Nowhere";
  std::string error;
  EXPECT_FALSE(SetUpGame(engine.engine, opts, error));
  EXPECT_NE(error.find("Nowhere"), std::string::npos);
}

TEST_F(GameSceneTest, ThePlayerBeginsOnFootBesideTheCarParkedOnTheShoulder) {
  Start();
  Run(5);
  EXPECT_TRUE(car->playerObject->activeInHierarchy());
  EXPECT_TRUE(car->playerUI->activeInHierarchy());
  EXPECT_FALSE(car->carCamera->activeInHierarchy());
  EXPECT_FALSE(car->carUI->activeInHierarchy());
  EXPECT_FALSE(vc->engineRunning());
  EXPECT_FALSE(vc->canControl);
  EXPECT_TRUE(car->gameObject().CompareTag("Car"));
  // The walker is on the body the car swaps in and out, on layer "Player".
  auto* walker = car->playerObject->GetComponent<platform::FirstPersonWalker>();
  ASSERT_NE(walker, nullptr);
  EXPECT_EQ(car->playerObject->layer, Layers::Player);
  // Exactly one camera draws the screen: the player's eyes, then the car's.
  auto screenCameras = [&] {
    std::vector<platform::Camera*> out;
    for (auto* c : engine->FindObjectsOfType<platform::Camera>())
      if (!c->targetTexture) out.push_back(c);
    return out;
  };
  ASSERT_EQ(screenCameras().size(), 1u);
  EXPECT_TRUE(screenCameras()[0]->transform().IsChildOf(&car->playerObject->transform()));
  // The rear view is hidden until its button is pressed.
  auto* rear = car->gameObject().GetComponent<ReverseGearUI>();
  EXPECT_FALSE(rear->reverseCamera->activeSelf());
  EXPECT_FALSE(rear->reverseTexture->activeSelf());
  // The car settles on the shoulder, its wheels down, clear of the asphalt but beside it;
  // the player stands on their feet a few steps from it, the car ahead in view.
  Run(30);
  EXPECT_TRUE(vc->isGrounded());
  EXPECT_LT(vc->speed(), 1.0f);
  EXPECT_TRUE(walker->isGrounded());
  auto* road = engine->FindFirstObjectOfType<RoadGenerator>();
  const float fromRoad = DistanceToRoad(road->GetRoadMarkers(), CarPosition());
  EXPECT_GT(fromRoad, road->roadWidth * 0.5f + 0.88f);
  EXPECT_LT(fromRoad, road->roadWidth * 0.5f + 2.5f);
  const Vector3 body = car->playerObject->transform().position();
  EXPECT_LT(Vector3::HorizontalDistance(body, CarPosition()), 7.0f);
  Vector3 toCar = CarPosition() - body;
  EXPECT_GT(Vector3::Dot(Vector3{toCar.x, 0, toCar.z}.normalized(),
                         car->playerObject->transform().forward()),
            0.7f);
  // Getting in swaps the views: the car's chase camera alone draws the screen.
  GetIn();
  ASSERT_EQ(screenCameras().size(), 1u);
  EXPECT_EQ(&screenCameras()[0]->gameObject(), car->carCamera.get());
}

TEST_F(GameSceneTest, RoadRunsAheadAndBehindAndTilesCoverTheBlock) {
  Start();
  Run(30);
  auto* road = engine->FindFirstObjectOfType<RoadGenerator>();
  ASSERT_NE(road, nullptr);
  ASSERT_TRUE(road->mainRoad);
  const auto& markers = road->GetRoadMarkers();
  ASSERT_GE(markers.size(), 9u);
  const Vector3 p = CarPosition();
  float ahead = -1e9f, behind = 1e9f;
  for (const Vector3& m : markers) {
    ahead = std::max(ahead, m.z - p.z);
    behind = std::min(behind, m.z - p.z);
  }
  EXPECT_GE(ahead, 150.0f);
  EXPECT_LE(behind, -150.0f);
  // The road runs right beside the parked car.
  EXPECT_LT(DistanceToRoad(markers, p), road->roadWidth * 0.5f + 2.5f);
  EXPECT_NE(engine->Find("Road Network"), nullptr);

  auto* planes = engine->FindFirstObjectOfType<PlaneGenerator>();
  ASSERT_NE(planes, nullptr);
  EXPECT_FLOAT_EQ(planes->chunkSizeX, scenes::kCellSize);
  EXPECT_FLOAT_EQ(planes->chunkSizeZ, scenes::kCellSize);
  TileKey cell = planes->GetChunkCoordinates(p);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz) {
      TileKey k{cell.x + dx, 0, cell.z + dz};
      auto it = planes->chunks.find(k);
      ASSERT_NE(it, planes->chunks.end()) << k.x << "," << k.z;
      ASSERT_TRUE(it->second);
      if (k == TileKey{0, 0, 0})
        EXPECT_NE(it->second->name.find("Plane"), std::string::npos);
      else
        EXPECT_EQ(it->second->name, "Chunk_" + std::to_string(k.x) + "_" + std::to_string(k.z));
    }
}

TEST_F(GameSceneTest, PropsStandOnTheTilesClearOfTheRoad) {
  Start();
  Run(30);
  auto* road = engine->FindFirstObjectOfType<RoadGenerator>();
  int cactuses = 0, cliffs = 0;
  for (auto* r : engine->FindObjectsOfType<platform::MeshRenderer>()) {
    GameObject& o = r->gameObject();
    bool cactus = o.name.rfind("Cactus_", 0) == 0, cliff = o.name.rfind("Cliff_", 0) == 0;
    if (!cactus && !cliff) continue;
    cactus ? ++cactuses : ++cliffs;
    // A child of a tile, with its collider on the named object, clear of every marker.
    ASSERT_NE(o.parentObject(), nullptr);
    EXPECT_NE(o.GetComponent<platform::Collider>(), nullptr) << o.name;
    for (const Vector3& m : road->GetRoadMarkers())
      EXPECT_GT(Vector3::HorizontalDistance(o.transform().position(), m), road->clearCactusDistance)
          << o.name;
  }
  EXPECT_GT(cactuses, 9);
  EXPECT_GT(cliffs, 3);
}

TEST_F(GameSceneTest, EngineButtonStartsTheEngineAfterItsDelay) {
  Start();
  GetIn();
  Run(10);
  ASSERT_TRUE(ui->Click(*car->startStopEngine));
  Run(static_cast<int>(vc->startDelay * 0.5f / kDt));
  EXPECT_FALSE(vc->engineRunning());
  Run(static_cast<int>(vc->startDelay * 0.5f / kDt) + 10);
  EXPECT_TRUE(vc->engineRunning());
  EXPECT_TRUE(vc->canControl);
  EXPECT_GT(vc->engineRPM(), 0.0f);
  // A second press stops it and takes the controls away again.
  ASSERT_TRUE(ui->Click(*car->startStopEngine));
  Run(2);
  EXPECT_FALSE(vc->engineRunning());
  EXPECT_FALSE(vc->canControl);
}

TEST_F(GameSceneTest, TwoTapsWithinTheStartDelayLeaveADrivableCarAndTheButtonShowsTheStart) {
  Start();
  GetIn();
  Run(10);
  auto* lamp = car->startStopEngine->gameObject().GetComponent<EngineButtonLamp>();
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->shown(), EngineButtonLamp::Shown::Stopped);
  const Vector2 at =
      car->startStopEngine->gameObject().GetComponent<platform::RectTransform>()->rect().center();
  ASSERT_TRUE(ui->Tap(at));
  Run(static_cast<int>(vc->startDelay * 0.3f / kDt));
  EXPECT_EQ(lamp->shown(), EngineButtonLamp::Shown::Starting);
  ASSERT_TRUE(ui->Tap(at));
  Run(static_cast<int>(vc->startDelay / kDt) + 10);
  EXPECT_TRUE(vc->engineRunning());
  EXPECT_TRUE(vc->canControl);
  EXPECT_EQ(lamp->shown(), EngineButtonLamp::Shown::Running);
  const Vector3 from = CarPosition();
  input->SetAxis(platform::Axes::Throttle, 1);
  Run(180);
  input->SetAxis(platform::Axes::Throttle, 0);
  EXPECT_GT(vc->speed(), 20.0f);
  EXPECT_GT((CarPosition() - from).magnitude(), 10.0f);
}

TEST_F(GameSceneTest, HoldingTheThrottleDrivesDownTheRoadAndTheOdometerCounts) {
  // 0.45 km driven before: the label reads 0KM and turns to 1KM past half a kilometre.
  Start([&](Engine& e) {
    auto& store = InstallStore(e, dir.path());
    store.SetFloat("PlayerDistance", 0.45f);
  });
  auto* odometer = car->gameObject().GetComponent<CarDistanceTracker>();
  ASSERT_NE(odometer, nullptr);
  Run(10);
  EXPECT_EQ(odometer->distanceText->text, "0KM");
  StartEngine();
  const Vector3 from = CarPosition();
  input->SetAxis(platform::Axes::Throttle, 1);
  Run(600);  // ten seconds
  const Vector3 to = CarPosition();
  EXPECT_GT(to.z - from.z, 60.0f);
  EXPECT_LT(std::fabs(to.x - from.x), (to.z - from.z) * 0.2f);
  EXPECT_GT(vc->speed(), 40.0f);
  EXPECT_GT(odometer->totalDistance(), 0.45f + 0.06f);
  EXPECT_EQ(odometer->distanceText->text, "1KM");
  // The world followed: the road runs on ahead of the car.
  auto* road = engine->FindFirstObjectOfType<RoadGenerator>();
  float ahead = -1e9f;
  for (const Vector3& m : road->GetRoadMarkers()) ahead = std::max(ahead, m.z - to.z);
  EXPECT_GE(ahead, 150.0f);
  auto* tracked = engine->FindFirstObjectOfType<TrackedObjectFollower>();
  EXPECT_LT(Vector3::Distance(tracked->transform().position(), to), 0.01f);
}

TEST_F(GameSceneTest, TwoKilometresDownTheWindingRoad) {
  Start();
  StartEngine();
  auto* road = engine->FindFirstObjectOfType<RoadGenerator>();
  auto* planes = engine->FindFirstObjectOfType<PlaneGenerator>();
  auto* odometer = car->gameObject().GetComponent<CarDistanceTracker>();
  float worstOffRoad = 0;
  size_t mostObjects = 0;
  // A simple driver: keep near 90 km/h and steer for the marker after the nearest one.
  for (int frame = 0; frame < 100 * 60; ++frame) {
    const auto& m = road->GetRoadMarkers();
    test::DriveAlongRoad(*input, car->transform(), *vc, m, 90);
    engine->Tick(kDt);
    if (frame > 120) worstOffRoad = std::max(worstOffRoad, DistanceToRoad(m, CarPosition()));
    mostObjects = std::max(mostObjects, engine->objectCount());
  }
  EXPECT_GT(odometer->totalDistance(), 2.0f);
  EXPECT_TRUE(vc->engineRunning());
  EXPECT_LT(worstOffRoad, 30.0f);  // the world never ran out under the wheels
  // The world kept up: road ahead, the block of tiles round the car, and old tiles gone.
  const Vector3 p = CarPosition();
  EXPECT_LT(DistanceToRoad(road->GetRoadMarkers(), p), 30.0f);
  float farthest = 0;
  for (const Vector3& mk : road->GetRoadMarkers())
    farthest = std::max(farthest, Vector3::HorizontalDistance(mk, p));
  EXPECT_GT(farthest, 150.0f);
  TileKey cell = planes->GetChunkCoordinates(p);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz)
      EXPECT_TRUE(planes->chunks.count(TileKey{cell.x + dx, 0, cell.z + dz}));
  EXPECT_LE(planes->chunks.size(), 1u + 30u);  // lattice points within 300 m, and the start tile
  EXPECT_LT(mostObjects, 1500u);
  // The chase view kept behind the car all the way, looking at it.
  Transform& cam = car->carCamera->transform();
  Vector3 toCam = cam.position() - p;
  EXPECT_GT(Vector3::HorizontalDistance(cam.position(), p), 4.0f);
  EXPECT_LT(Vector3::HorizontalDistance(cam.position(), p), 9.0f);
  EXPECT_LT(Vector3::Dot(toCam, car->transform().forward()), 0.0f);
  EXPECT_GT(Vector3::Dot(cam.forward(), (p - cam.position()).normalized()), 0.8f);
  // The distance was kept on the way.
  EXPECT_GT(engine->Get<platform::Store>()->GetFloat("PlayerDistance"), 1.5f);
}

TEST_F(GameSceneTest, GaugesAndDialsFollowTheCar) {
  Start();
  StartEngine();
  input->SetAxis(platform::Axes::Throttle, 1);
  Run(240);
  auto* fuel = car->gameObject().GetComponent<FuelSystems>();
  auto* oil = car->gameObject().GetComponent<OilSystems>();
  EXPECT_LT(oil->currentOilLevel, 100.0f);
  EXPECT_NEAR(oil->oilImage->fillAmount, oil->currentOilLevel / oil->maxOilLevel, 1e-5f);
  EXPECT_NEAR(fuel->fuelImage->fillAmount, vc->fuelLevel / vc->fuelTankCapacity, 1e-5f);
  EXPECT_EQ(fuel->fuelIndicator->color, FuelSystems::normalColor);
  // The gauge needle swings across the face: a nearly full tank leans right (toward F).
  Transform& bar = *fuel->fuelNeedle->GetChild(0);
  Vector3 up = bar.rotation() * Vector3::up();
  EXPECT_GT(up.x, 0.5f);
  EXPECT_NEAR(up.z, 0.0f, 1e-4f);
  // The speed needle has left its zero mark at the lower left, turning clockwise.
  auto* speedBar = engine->Find("Speed Needle")->transform().GetChild(0);
  Vector3 s = speedBar->rotation() * Vector3::up();
  EXPECT_NEAR(s.z, 0.0f, 1e-4f);
  EXPECT_GT(std::atan2(s.y, s.x) * kRad2Deg, -135.0f + 10.0f);
}

TEST_F(GameSceneTest, NeedlesRestOnTheirZeroMarks) {
  Start();
  GetIn();
  // Parked on the sand, the car drops onto its wheels first.
  Run(90);
  ASSERT_LT(vc->speed(), 0.05f);
  for (const char* name : {"Speed Needle", "Rpm Needle"}) {
    GameObject* n = engine->Find(name);
    ASSERT_NE(n, nullptr) << name;
    Vector3 up = n->transform().GetChild(0)->rotation() * Vector3::up();
    EXPECT_NEAR(up.x, -std::sqrt(0.5f), 1e-3f) << name;
    EXPECT_NEAR(up.y, -std::sqrt(0.5f), 1e-3f) << name;
  }
}

TEST_F(GameSceneTest, UseKeyLeavesTheCarAndTheWorldFollowsTheWalker) {
  Start();
  StartEngine();
  Run(5);
  input->SetButton("Use", true);
  Run(2);
  input->SetButton("Use", false);
  EXPECT_TRUE(car->playerObject->activeInHierarchy());
  EXPECT_TRUE(car->playerUI->activeInHierarchy());
  EXPECT_FALSE(car->carCamera->activeInHierarchy());
  EXPECT_FALSE(car->carUI->activeInHierarchy());
  EXPECT_FALSE(vc->engineRunning());
  EXPECT_FALSE(vc->canControl);
  // Walk forward a few seconds: the tracked object goes with the body, not the car.
  input->SetAxis(platform::Axes::Vertical, 1);
  Run(180);
  Transform& body = car->playerObject->transform();
  EXPECT_GT(Vector3::HorizontalDistance(body.position(), CarPosition()), 5.0f);
  auto* tracked = engine->FindFirstObjectOfType<TrackedObjectFollower>();
  EXPECT_LT(Vector3::Distance(tracked->transform().position(), body.position()), 0.01f);
  auto* walker = car->playerObject->GetComponent<platform::FirstPersonWalker>();
  EXPECT_TRUE(walker->isGrounded());
  // Getting back in: the on-foot controls and body go away again.
  car->EnterCar(car->playerObject.get());
  Run(2);
  EXPECT_FALSE(car->playerObject->activeSelf());
  EXPECT_LT(Vector3::Distance(tracked->transform().position(), CarPosition()), 0.01f);
}

TEST_F(GameSceneTest, PedalsFeedTheInputAxesWhileHeld) {
  Start();
  GetIn();
  Run(2);
  auto pedals = engine->FindObjectsOfType<PedalButton>();
  ASSERT_EQ(pedals.size(), 4u);
  std::set<std::string> axes;
  for (PedalButton* p : pedals) {
    axes.insert(p->axis);
    auto* rect = p->gameObject().GetComponent<platform::RectTransform>();
    Vector2 c = rect->rect().center();
    ASSERT_EQ(ui->SelectableAt(c), p) << p->gameObject().name;
    ui->PointerDown(1, c);
    EXPECT_FLOAT_EQ(input->GetAxis(p->axis), p->value) << p->gameObject().name;
    ui->PointerUp(1, c);
    EXPECT_FLOAT_EQ(input->GetAxis(p->axis), 0.0f);
  }
  EXPECT_EQ(axes, (std::set<std::string>{"Throttle", "Brake", "Steer"}));
  // A pedal held while the car controls are hidden lets go.
  PedalButton* gas = nullptr;
  for (PedalButton* p : pedals)
    if (p->axis == "Throttle") gas = p;
  ui->PointerDown(2, gas->gameObject().GetComponent<platform::RectTransform>()->rect().center());
  EXPECT_FLOAT_EQ(input->GetAxis("Throttle"), 1.0f);
  ASSERT_TRUE(ui->Click(*car->exitCar));
  EXPECT_FLOAT_EQ(input->GetAxis("Throttle"), 0.0f);
}

TEST_F(GameSceneTest, DashboardButtonsAreReachableByTaps) {
  Start();
  GetIn();
  Run(2);
  // Every button the player needs in the car is the top element at its own centre.
  for (platform::Button* b : {car->startStopEngine.get(), car->exitCar.get()}) {
    Vector2 c = b->gameObject().GetComponent<platform::RectTransform>()->rect().center();
    EXPECT_EQ(ui->SelectableAt(c), b) << b->gameObject().name;
  }
  auto* radio = engine->FindFirstObjectOfType<RadioSystem>();
  auto* lights = car->gameObject().GetComponent<LightsControl>();
  auto* rear = car->gameObject().GetComponent<ReverseGearUI>();
  for (platform::Button* b :
       {radio->playButton.get(), radio->nextButton.get(), radio->previousButton.get(),
        lights->lightsButton.get(), rear->reverseButton.get()}) {
    Vector2 c = b->gameObject().GetComponent<platform::RectTransform>()->rect().center();
    EXPECT_EQ(ui->SelectableAt(c), b) << b->gameObject().name;
  }
  // A tap on the engine button works like a click.
  Vector2 c =
      car->startStopEngine->gameObject().GetComponent<platform::RectTransform>()->rect().center();
  EXPECT_TRUE(ui->Tap(c));
  Run(static_cast<int>(1.5f / kDt));
  EXPECT_TRUE(vc->engineRunning());
}

TEST_F(GameSceneTest, LightsAndRearViewButtons) {
  Start();
  GetIn();
  Run(2);
  auto* lights = car->gameObject().GetComponent<LightsControl>();
  ASSERT_TRUE(lights->headlightMaterial);
  EXPECT_FALSE(lights->headlightMaterial->emissive());
  ASSERT_TRUE(ui->Click(*lights->lightsButton));
  EXPECT_TRUE(lights->headlightMaterial->emissive());
  EXPECT_TRUE(vc->lowBeamHeadlightsOn());
  for (auto& lamp : vc->lowBeamLamps) EXPECT_TRUE(lamp->activeSelf());
  // Both headlight lamps draw with the one shared material.
  int lamps = 0;
  for (auto* r : engine->FindObjectsOfType<platform::MeshRenderer>())
    if (r->material == lights->headlightMaterial) ++lamps;
  EXPECT_EQ(lamps, 2);

  auto* rear = car->gameObject().GetComponent<ReverseGearUI>();
  ASSERT_TRUE(ui->Click(*rear->reverseButton));
  EXPECT_TRUE(rear->reverseCamera->activeSelf());
  EXPECT_TRUE(rear->reverseTexture->activeSelf());
  auto* cam = rear->reverseCamera->GetComponent<platform::Camera>();
  auto* picture = rear->reverseTexture->GetComponent<platform::RawImage>();
  ASSERT_TRUE(cam->targetTexture);
  EXPECT_EQ(picture->texture, cam->targetTexture->name);
  // A mirror shows the camera's picture turned over left to right.
  EXPECT_EQ(picture->uvRect.x, 1.0f);
  EXPECT_EQ(picture->uvRect.width, -1.0f);
  EXPECT_EQ(picture->uvRect.y, 0.0f);
  EXPECT_EQ(picture->uvRect.height, 1.0f);
  // It looks backwards.
  EXPECT_LT(Vector3::Dot(rear->reverseCamera->transform().forward(), car->transform().forward()),
            -0.9f);
}

TEST_F(GameSceneTest, RadioTunesInAndPlaysThreeStations) {
  Start();
  GetIn();
  Run(2);
  auto* radio = engine->FindFirstObjectOfType<RadioSystem>();
  ASSERT_NE(radio, nullptr);
  ASSERT_EQ(radio->radioStations.size(), 3u);
  for (const auto& st : radio->radioStations) EXPECT_GE(st.trackCount(), 2);
  EXPECT_EQ(radio->stationNameText->text, "");
  ASSERT_TRUE(ui->Click(*radio->playButton));
  EXPECT_TRUE(radio->IsRadioOn());
  EXPECT_EQ(radio->stationNameText->text, radio->radioStations[0].stationName);
  EXPECT_FALSE(radio->playButton->gameObject().activeSelf());
  EXPECT_TRUE(radio->stopButton->gameObject().activeSelf());
  Run(static_cast<int>((radio->tuningSound->length() + 0.2f) / kDt));
  ASSERT_TRUE(radio->musicAudioSource);
  EXPECT_TRUE(radio->musicAudioSource->isPlayingClip());
  EXPECT_EQ(radio->musicAudioSource->clip, radio->radioStations[0].tracks[0]);
  ASSERT_TRUE(ui->Click(*radio->nextButton));
  EXPECT_EQ(radio->stationNameText->text, radio->radioStations[1].stationName);
  ASSERT_TRUE(ui->Click(*radio->stopButton));
  EXPECT_FALSE(radio->IsRadioOn());
}

TEST_F(GameSceneTest, LoadsInTheBackgroundStepByStep) {
  GameOptions opts;
  opts.dataDir = dir.path();
  opts.scene = scenes::kGameScene;
  std::string error;
  ASSERT_TRUE(SetUpGame(engine.engine, opts, error)) << error;
  // Load it again as the menu will: over several frames, activated when allowed.
  auto load = engine->scenes().LoadSceneAsync(scenes::kGameScene);
  ASSERT_TRUE(load);
  load->allowSceneActivation = false;
  int frames = 0;
  while (load->progress() < 0.9f && frames < 100) {
    engine->Tick(kDt);
    ++frames;
  }
  EXPECT_GT(frames, 2);
  EXPECT_FALSE(load->isDone());
  load->allowSceneActivation = true;
  engine->RunFrames(3, kDt);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(engine->FindObjectsOfType<CarEnterExit>().size(), 1u);
  EXPECT_EQ(engine->FindObjectsOfType<RoadGenerator>().size(), 1u);
}

}  // namespace
}  // namespace mm
