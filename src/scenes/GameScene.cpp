// The game scene: the endless road across the desert, the car parked on the shoulder
// (engine off) with the player on foot beside it, the sky and the screen.
#include <memory>

#include "car/CarDistanceTracker.h"
#include "car/CarEnterExit.h"
#include "car/FuelSystems.h"
#include "car/LightsControl.h"
#include "car/OilSystems.h"
#include "car/RadioStation.h"
#include "car/RadioSystem.h"
#include "car/ReverseGearUI.h"
#include "core/Engine.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"
#include "platform/Vehicle.h"
#include "scenes/ButtonShortcut.h"
#include "scenes/CarTemplate.h"
#include "scenes/CombatContent.h"
#include "scenes/Dashboard.h"
#include "scenes/DashboardKeys.h"
#include "scenes/EngineButtonLamp.h"
#include "scenes/GameFrontEnd.h"
#include "scenes/GameScenes.h"
#include "scenes/Materials.h"
#include "scenes/PlayerBody.h"
#include "scenes/PlayerScene.h"
#include "scenes/SceneParts.h"
#include "scenes/Sounds.h"
#include "scenes/TrackedObjectFollower.h"
#include "scenes/WorldTemplates.h"
#include "world/CactusSpawner.h"
#include "world/CliffSpawner.h"
#include "world/GasStationSpawner.h"
#include "world/PlaneGenerator.h"
#include "world/RoadGenerator.h"

namespace mm::scenes {

namespace {

// Where the car waits: on the start tile, facing +z, parked on the right-hand shoulder:
// the road's centre line runs `kRoadFromCar` to its left, so its right side stands half a
// metre clear of the 8 m asphalt. The player stands behind it on the driver's side, looking
// down the road with the car in view. Both lie in the ground's cell (0, 0), whose block of
// tiles is the first one laid.
constexpr Vector3 kCarStart{2.3f, 0.6f, 6.0f};
constexpr float kRoadFromCar = 5.4f;
constexpr Vector3 kPlayerStart{0.3f, 0.15f, 0.3f};
// The shotgun lies on the road's edge by the driver's door, in sight of the player's start.
constexpr Vector3 kGunStart{-0.5f, 0.2f, 4.8f};

// What the build steps hand on to each other.
struct GameBuild {
  GameMaterials materials;
  WorldTemplates templates;
  TrackedObjectFollower* tracked = nullptr;
  RoadGenerator* road = nullptr;
  PlaneGenerator* planes = nullptr;
  CarRig car;
  PlayerRig player;
  Dashboard dash;
  platform::SkyCore* sky = nullptr;
  PlayerSceneRig playerScene;
  CombatRig combat;
};

void BuildSky(SceneBuild& b, GameBuild& g) {
  // A warm haze over the sand; the fog display tints it through the day later on. The day
  // clock keeps its defaults: 8 in the morning, a day of 24 minutes.
  g.sky = &AddSunAndSky(b, {0.80f, 0.74f, 0.62f, 1}, 0.0028f);

  // A light touch of grading: sun-bleached warmth, soft highlights and darkened corners.
  auto profile = std::make_shared<platform::Profile>("Game Look");
  auto& grade = profile->Add("ColorGrading");
  grade.SetFloat("temperature", 8);
  grade.SetFloat("saturation", 6);
  grade.SetFloat("contrast", 8);
  // The noon sun on pale sand is brighter than a screen shows: bend it, do not clip it.
  profile->Add("Tonemapping");
  auto& vignette = profile->Add("Vignette");
  vignette.SetFloat("intensity", 0.28f);
  vignette.SetFloat("smoothness", 0.45f);
  GameObject& post = b.CreateObject("Post Processing");
  post.AddComponent<platform::Volume>().profile = profile;
}

void BuildWorld(SceneBuild& b, GameBuild& g) {
  // The tracked object comes before the road and the tiles, so it has moved onto the car
  // before they read its position, at creation and every frame.
  GameObject& tracked = b.CreateObject("Tracked Object");
  tracked.transform().SetPosition(kPlayerStart);
  g.tracked = &tracked.AddComponent<TrackedObjectFollower>();

  GameObject& start = BuildStartTile(b, g.materials);

  // The road comes before the tiles, so the start tile's props already keep off it.
  GameObject& world = b.CreateObject("World");
  g.road = &world.AddComponent<RoadGenerator>();
  g.road->player = &tracked;
  // Scene choice: the road starts right beside the car (the code's default puts it 50 m to
  // the left of the tracked object, here the player on foot).
  g.road->startOffset = kRoadFromCar + (kPlayerStart.x - kCarStart.x);
  g.planes = &world.AddComponent<PlaneGenerator>();
  g.planes->startPlane = &start;
  g.planes->planePrefabs = g.templates.groundTiles;
  g.planes->player = &tracked;
  auto& cactuses = world.AddComponent<CactusSpawner>();
  cactuses.cactusPrefab = g.templates.cactus;
  cactuses.planeGenerator = g.planes;
  cactuses.roadGenerator = g.road;
  auto& cliffs = world.AddComponent<CliffSpawner>();
  cliffs.cliffPrefabs = g.templates.cliffs;
  cliffs.planeGenerator = g.planes;
  cliffs.roadGenerator = g.road;
  auto& stations = world.AddComponent<GasStationSpawner>();
  stations.gasStationPrefabs = g.templates.gasStations;
  stations.planeGenerator = g.planes;
  stations.roadGenerator = g.road;
  g.planes->cactusSpawner = &cactuses;
  g.planes->cliffSpawner = &cliffs;
  g.planes->gasStationSpawner = &stations;
}

void WireCar(GameBuild& g) {
  CarRig& c = g.car;
  Dashboard& d = g.dash;
  c.enterExit->carCamera = c.carCamera;
  c.enterExit->carUI = d.carUI;
  c.enterExit->playerObject = g.player.root;
  c.enterExit->playerUI = d.playerUI;
  c.enterExit->exitPlayerPosition = &c.exitPoint->transform();
  c.enterExit->startStopEngine = d.engineButton;
  c.enterExit->exitCar = d.exitButton;
  d.engineLamp->car = c.controller;

  c.fuel->fuelImage = d.fuelFill;
  c.fuel->fuelIndicator = d.fuelLamp;
  c.fuel->fuelNeedle = d.fuelNeedle;
  c.oil->oilImage = d.oilFill;
  c.oil->oilIndicator = d.oilLamp;
  c.oil->oilNeedle = d.oilNeedle;
  c.lights->lightsButton = d.lightsButton;
  c.odometer->distanceText = d.odometerLabel;
  c.reverseView->reverseTexture = d.rearViewImage;
  c.reverseView->reverseButton = d.rearViewButton;

  RadioSystem& radio = *c.radio;
  const sounds::GameSounds& s = sounds::GetGameSounds();
  for (const sounds::StationClips& st : s.stations)
    radio.radioStations.push_back(RadioStation{st.name, st.tracks});
  radio.tuningSound = s.tuning;
  radio.noiseLoop = s.staticLoop;
  radio.playButton = d.radioPlay;
  radio.stopButton = d.radioStop;
  radio.nextButton = d.radioNext;
  radio.previousButton = d.radioPrevious;
  radio.stationNameText = d.stationLabel;
}

// The left mouse ("Fire") and R ("Reload") work the gun's buttons while they are shown.
void AddGunShortcuts(SceneBuild& b, const CombatRig& combat) {
  GameObject& keys = b.CreateObject("Gun Shortcuts");
  auto& fire = keys.AddComponent<ButtonShortcut>();
  fire.inputButton = platform::Buttons::Fire;
  fire.targets = {combat.hud.fireButton};
  auto& reload = keys.AddComponent<ButtonShortcut>();
  reload.inputButton = platform::Buttons::Reload;
  reload.targets = {combat.hud.reloadButton};
}

}  // namespace

void BuildGameScene(SceneBuild& b) {
  auto g = std::make_shared<GameBuild>();
  // Models and sounds take the longest; each step is one frame of a background load.
  b.Step([&b, g] {
    g->materials = MakeMaterials(b.engine().Get<platform::Rendering>());
    g->templates = MakeWorldTemplates(g->materials);
  });
  b.Step([] { sounds::GetGameSounds(); });
  // Objects run in the order they are made: the car and the walker move first, then the
  // tracked object follows them, then the road and the tiles follow it, all in one frame.
  b.Step([&b, g] {
    g->car = BuildCar(b, g->materials, kCarStart, Quaternion::identity());
    // The game opens on foot; the car's chase view waits until the player gets in.
    g->player = BuildPlayer(b, kPlayerStart, Quaternion::identity(), /*startInCar=*/false);
    g->car.carCamera->SetActive(false);
  });
  b.Step([&b, g] {
    BuildSky(b, *g);
    BuildWorld(b, *g);
    g->tracked->playerObject = g->player.root;
    g->tracked->carObject = g->car.root;
  });
  b.Step([&b, g] {
    g->dash = BuildDashboard(b, g->car.rearTexture, /*inCar=*/false);
    WireCar(*g);
    g->playerScene = BuildPlayerScene(b, g->player, g->car, g->dash, g->templates, g->sky);
    g->combat = BuildCombat(b, g->player, g->dash, kGunStart, Quaternion::Euler(0, 70, 90));
    LinkGunButtons(g->playerScene, &g->combat.hud.fireButton->gameObject(),
                   &g->combat.hud.reloadButton->gameObject());
    AddGunShortcuts(b, g->combat);
    // E ("Use"): the exit button while driving, the use button on foot.
    GameObject& keys = b.CreateObject("Keyboard Shortcuts");
    auto& use = keys.AddComponent<ButtonShortcut>();
    use.inputButton = platform::Buttons::Use;
    use.skipCovered = true;  // not through the lose panel or a menu
    use.targets = {g->dash.exitButton, g->dash.useButton};
    AddDashboardKeys(b, g->dash);
    BuildGameFrontEnd(b);
  });
}

}  // namespace mm::scenes
