// The menu scene: the road and the car at dusk behind the menu panel, the loading screen
// that follows it, and the settings panel.
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "core/Engine.h"
#include "engine/roadmesh/RoadRibbon.h"
#include "engine/services/rendering/Primitives.h"
#include "engine/services/ui/UiBuild.h"
#include "frontend/LoadingManager.h"
#include "platform/Audio.h"
#include "platform/Rendering.h"
#include "platform/RoadMesh.h"
#include "platform/Sky.h"
#include "scenes/ButtonShortcut.h"
#include "scenes/CursorPanel.h"
#include "scenes/FrontEndUi.h"
#include "scenes/GameScenes.h"
#include "scenes/Materials.h"
#include "scenes/Models.h"
#include "scenes/SceneParts.h"

namespace mm::scenes {

namespace {

using platform::Image;
using platform::TextAnchor;

// Things a player is glad to know before the first drive.
const char* const kTips[] = {
    "Fuel burns faster at high revolutions. Ease off the gas to go further.",
    "Oil drains while the engine runs. Top it up from a canister before the lamp turns red.",
    "Gas stations stand beside the road now and then. Look around them for canisters.",
    "Without water your health drains away. Drink before you run dry.",
    "A bed restores your stamina while the night passes.",
    "Creatures prowl behind the gas stations. Take the shotgun lying by the car.",
};

// The backdrop: sand, the road running off toward the hills and the car waiting on it with
// its lights on, in the last light of the day.
void BuildBackdrop(SceneBuild& b) {
  GameMaterials m = MakeMaterials(b.engine().Get<platform::Rendering>());
  auto& sky = AddSunAndSky(b, {0.55f, 0.36f, 0.28f, 1}, 0.0035f);
  sky.timelineStart = 17.6f;  // the sun low in the west, held
  sky.progressTime = false;

  // Tiles are 100 m wide and centred on their positions, so three by seven of them cover x from
  // -150 to 150 and z from -150 to 550.
  for (int x = -1; x <= 1; ++x)
    for (int z = -1; z <= 5; ++z) {
      GameObject& tile = b.CreateObject("Sand", nullptr);
      tile.transform().SetPosition({x * 100.0f, 0, z * 100.0f});
      // Seven z steps per x make x * 7 + z different for every tile, and the 20 keeps it positive
      // before the unsigned cast: the variants run from 12 at (-1, -1) to 32 at (1, 5). Widening
      // the z range without raising the 7 would repeat dunes.
      auto& r = AddMesh(
          tile, models::MakeSandTile(100, 25, 0.3f, static_cast<std::uint32_t>(x * 7 + z + 20)),
          m.sand);
      r.castShadows = false;
    }

  // The road: straight past the car, then a long bend to the left far ahead.
  std::deque<Vector3> markers;
  // Markers stand 50 m apart from z = -300, well behind the camera, to z = 700.
  for (int i = -6; i <= 14; ++i) {
    float z = i * 50.0f;
    // The square starts with no slope at z = 150, so the bend leaves the straight without a kink.
    // At z = 200 the offset is -2.5 m; at z = 700 it is -(11 * 11) * 2.5 = -302.5 m.
    float bend = z > 150 ? -std::pow((z - 150) / 50, 2.0f) * 2.5f : 0;
    markers.push_back({bend, 0, z});
  }
  platform::RoadType type;
  type.material = m.road;
  Mesh render, collider;
  roadmesh::BuildRibbon(type, markers, 0, markers.size() - 1, 0, Vector3::zero(), render, collider);
  GameObject& road = b.CreateObject("Road");
  // Finish takes the mesh over by move, so `render` must not be read after this line.
  AddMesh(road, models::Finish(std::move(render)), m.road).castShadows = false;

  // The car in the right-hand lane, headlights on.
  GameObject& car = b.CreateObject("Car");
  // The height puts the tyres on the road: 0.6 less the wheel offset of 0.26 and the radius of
  // 0.34 is 0. Change one of these and the others must follow.
  car.transform().SetPositionAndRotation({2, 0.6f, 0}, Quaternion::Euler(0, -4, 0));
  AddMesh(Child(car, "Body", Vector3::zero()), models::MakeCarBody({0.62f, 0.12f, 0.08f, 1}),
          m.carBody);
  // One mesh serves all four wheels; its axle already runs along x, so the wheel objects need no
  // turn of their own.
  MeshRef wheel = models::MakeWheel(0.34f, 0.24f);
  for (float x : {-0.78f, 0.78f})
    for (float z : {1.30f, -1.30f}) AddMesh(Child(car, "Wheel", {x, -0.26f, z}), wheel, m.wheel);
  // Both lamps share this material, so one call lights the pair. The material set was made for
  // this scene, so lamps in other scenes stay as they are.
  m.headlight->EnableKeyword(platform::kEmissionKeyword);
  for (float x : {-0.6f, 0.6f}) {
    // The body's front face is at z = 2.15, so a lamp 0.05 deep centred on 2.17 reaches 2.195 and
    // stands just proud of the paint.
    AddMesh(Child(car, "Headlight", {x, 0.12f, 2.17f}), primitives::MakeBox({0.34f, 0.14f, 0.05f}),
            m.headlight);
    // The light sits at z = 2.2, a few millimetres ahead of the lamp's front face, so that it does
    // not start inside the lamp's box.
    auto& beam = Child(car, "Low Beam", {x, 0.12f, 2.2f}, Quaternion::Euler(4, 0, 0))
                     .AddComponent<platform::Light>();
    beam.type = platform::Light::Type::Spot;
    beam.color = {1.0f, 0.95f, 0.82f, 1};
    beam.intensity = 7;
    beam.range = 70;
    beam.spotAngle = 55;
  }

  // A few cactuses and rocks along the verges.
  MeshRef cactus = models::MakeCactus();
  const Vector3 cactuses[] = {{-9, 0, 14},  {11, 0, 30}, {-16, 0, 55}, {19, 0, 80},
                              {-7, 0, 120}, {24, 0, 9},  {-28, 0, 35}, {14, 0, 160}};
  // The plants share one mesh, and the 47 degree steps turn each differently: the last stands at
  // 329, still short of a full circle. The mesh reaches half a metre below its origin, so height 0
  // buries the base.
  for (size_t i = 0; i < std::size(cactuses); ++i) {
    GameObject& c = b.CreateObject("Cactus");
    c.transform().SetPositionAndRotation(cactuses[i], Quaternion::Euler(0, i * 47.0f, 0));
    AddMesh(c, cactus, m.vegetation);
  }
  const Vector3 rocks[] = {{-40, 0, 90}, {45, 0, 140}, {-70, 0, 230}, {60, 0, 300}};
  for (size_t i = 0; i < std::size(rocks); ++i) {
    GameObject& r = b.CreateObject("Rock");
    r.transform().SetPosition(rocks[i]);
    // Sizes grow from 18 by 9 to 36 by 18 along the list. Variants are 3 to 6, and MakeRock
    // flattens the top of those divisible by 3, so the first and last rocks become mesas.
    AddMesh(r,
            models::MakeRock({18 + 6.0f * i, 9 + 3.0f * i, 14}, static_cast<std::uint32_t>(i + 3)),
            m.rock);
  }

  // Low in the other lane behind the car, looking down the road: the car right of the
  // menu panel, the road running off into the haze.
  GameObject& camera = b.CreateObject("Main Camera");
  camera.transform().SetPositionAndRotation({-1.5f, 1.3f, -7.5f}, Quaternion::Euler(3, 5, 0));
  auto& cam = camera.AddComponent<platform::Camera>();
  cam.fieldOfView = 55;
  // The last road marker is about 770 m from the camera, so the far plane does not cut the road
  // short.
  cam.farClipPlane = 1200;
  camera.AddComponent<platform::AudioListener>();
}

}  // namespace

// Builds the backdrop and both panels first, then hands their objects to the LoadingManager, and
// last connects the buttons and keys. That order matters, as the manager and the handlers hold
// references to objects made earlier.
void BuildMenuScene(SceneBuild& b) {
  BuildBackdrop(b);

  // Looks: warm dusk behind the menu; darker and quieter behind the loading screen.
  auto menuProfile = std::make_shared<platform::Profile>("Menu Look");
  auto& grade = menuProfile->Add("ColorGrading");
  grade.SetFloat("temperature", 14);
  grade.SetFloat("saturation", 10);
  grade.SetFloat("contrast", 10);
  menuProfile->Add("Tonemapping");
  menuProfile->Add("Vignette").SetFloat("intensity", 0.38f);
  auto loadingProfile = std::make_shared<platform::Profile>("Loading Look");
  auto& dim = loadingProfile->Add("ColorGrading");
  dim.SetFloat("postExposure", -1.2f);
  dim.SetFloat("saturation", -45);
  loadingProfile->Add("Tonemapping");
  auto& vig = loadingProfile->Add("Vignette");
  vig.SetFloat("intensity", 0.55f);
  vig.SetFloat("smoothness", 0.5f);
  GameObject& post = b.CreateObject("Post Processing");
  auto& volume = post.AddComponent<platform::Volume>();
  // The scene opens with the menu look. The loading look is attached to no volume here; the
  // manager gets it together with this volume further down.
  volume.profile = menuProfile;
  auto highQuality = frontend::AddHighQualityVolume(b);

  GameObject& canvas = b.CreateObject("Menu Canvas");
  canvas.layer = Layers::UI;
  ui::MakeCanvas(canvas, 10);
  canvas.AddComponent<CursorPanel>();  // the pointer is the player's on the menu

  // --- the menu panel: title and the four buttons down the left ---
  GameObject& menu = ui::StretchedChild(canvas, "Menu Panel");
  GameObject& column = ui::Child(menu, "Menu Column", {0, 0}, {0, 0}, {460, 0}, {0, 0});
  auto* columnRect = column.GetComponent<platform::RectTransform>();
  // Raising just the top anchor stretches the column over the menu's full height, while the width
  // stays 460. The size's height of 0 then means no more and no less than that span.
  columnRect->anchorMax = {0, 1};
  ui::AddPanel(column, {0.04f, 0.03f, 0.03f, 0.55f});
  auto& title = ui::AddLabel(ui::Child(column, "Title", {0.5f, 1}, {0, -120}, {440, 100}),
                             "MIRAGE MILE", 62, TextAnchor::MiddleCenter, frontend::kAccent);
  title.bold = true;
  frontend::AddTermLabel(ui::Child(column, "Subtitle", {0.5f, 1}, {0, -180}, {440, 40}),
                         "One road. No end.", 24);
  // The four buttons step down by 80 from y = 60 to -180; at 64 high that leaves a gap of 16
  // between them.
  auto& cont = frontend::AddTermButton(column, "Continue Button", "CONTINUE", {0.5f, 0.5f}, {0, 60},
                                       {340, 64});
  auto& newGame = frontend::AddTermButton(column, "New Game Button", "NEW GAME", {0.5f, 0.5f},
                                          {0, -20}, {340, 64});
  auto& settingsButton = frontend::AddTermButton(column, "Settings Button", "SETTINGS",
                                                 {0.5f, 0.5f}, {0, -100}, {340, 64});
  auto& quit =
      frontend::AddTermButton(column, "Quit Button", "QUIT", {0.5f, 0.5f}, {0, -180}, {340, 64});

  // --- the loading panel ---
  GameObject& loading = ui::StretchedChild(canvas, "Loading Panel");
  ui::AddPanel(loading, {0, 0, 0, 0.35f});
  std::vector<Ref<GameObject>> tips;
  for (size_t i = 0; i < std::size(kTips); ++i) {
    // All tips lie at the same spot and would print over one another if shown together, so they
    // are collected in a list for the manager.
    GameObject& tip =
        ui::Child(loading, "Tip " + std::to_string(i + 1), {0.5f, 0.5f}, {0, 40}, {980, 120});
    frontend::AddTermLabel(tip, kTips[i], 30);
    tips.push_back(&tip);
  }
  GameObject& loadingText =
      ui::Child(loading, "Loading Text", {0.5f, 0}, {0, 150}, {600, 44}, {0.5f, 0.5f});
  frontend::AddTermLabel(loadingText, "LOADING...", 28, TextAnchor::MiddleCenter,
                         frontend::kAccent);
  GameObject& frame = ui::Child(loading, "Progress Bar Frame", {0.5f, 0}, {0, 100}, {720, 30});
  ui::AddPanel(frame, {0.1f, 0.09f, 0.08f, 0.9f});
  GameObject& fillObj = ui::StretchedChild(frame, "Progress Bar Fill", 4, 4, 4, 4);
  auto& fill = ui::AddPanel(fillObj, frontend::kAccent);
  // A filled image draws the part of itself given by fillAmount, from 0 for empty to 1 for full,
  // so progress needs no resizing of the bar.
  fill.type = Image::Type::Filled;
  fill.fillMethod = Image::FillMethod::Horizontal;
  fill.fillAmount = 0;
  fill.raycastTarget = false;
  auto& enter =
      frontend::AddTermButton(loading, "Enter Button", "START", {0.5f, 0}, {0, 84}, {320, 72}, 30);
  // The button overlaps the progress bar's place, so it starts hidden.
  enter.gameObject().SetActive(false);
  // Hidden after its children are built, so the scene opens on the menu panel alone.
  loading.SetActive(false);

  auto settings = frontend::BuildSettingsPanel(b, 20, highQuality);

  auto& lm = canvas.AddComponent<LoadingManager>();
  lm.panelMenu = &menu;
  lm.panelLoading = &loading;
  lm.buttonActivatedScene = &enter;
  lm.fillImageProgressBar = &fill;
  lm.textLoading = &loadingText;
  lm.allTipsText = tips;
  lm.volume = &volume;
  lm.loadingProfile = loadingProfile;
  lm.sceneName = kGameScene;
  lm.buttonContinue = &cont.gameObject();

  // The handlers keep a Ref and look the manager up at each click, so a click after it has gone
  // does nothing.
  Ref<LoadingManager> lmRef(&lm);
  cont.onClick.AddSceneHandler([lmRef] {
    if (auto* l = lmRef.get()) l->StartLoading();
  });
  newGame.onClick.AddSceneHandler([lmRef] {
    if (auto* l = lmRef.get()) l->StartLoadingNewGame();
  });
  Ref<GameObject> settingsPanel(settings.panel);
  settingsButton.onClick.AddSceneHandler([settingsPanel] {
    if (GameObject* p = settingsPanel.get()) p->SetActive(true);
  });
  Engine* engine = &b.engine();
  // The engine is captured as a plain pointer with no check, so it must outlive this handler.
  quit.onClick.AddSceneHandler([engine] { engine->RequestQuit(); });

  // Escape closes the settings panel.
  GameObject& keys = b.CreateObject("Keyboard Shortcuts");
  auto& back = keys.AddComponent<ButtonShortcut>();
  back.inputButton = platform::Buttons::Pause;
  // Escape goes through the panel's own back button, so key and click share one way of closing.
  back.targets = {settings.back};
  // Enter starts the game once the road is loaded.
  auto& start = keys.AddComponent<ButtonShortcut>();
  start.inputButton = platform::Buttons::Submit;
  start.targets = {&enter};
}

}  // namespace mm::scenes
