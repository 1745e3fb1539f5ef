#include "scenes/GameFrontEnd.h"

#include <memory>

#include "core/Engine.h"
#include "engine/services/ui/UiBuild.h"
#include "frontend/NimbraFogSyncronizer.h"
#include "frontend/PauseGame.h"
#include "frontend/ShowTimeNimbra.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"
#include "scenes/ButtonShortcut.h"
#include "scenes/CursorPanel.h"
#include "scenes/FrontEndUi.h"
#include "scenes/GameScenes.h"

namespace mm::scenes {

namespace {

using platform::TextAnchor;

platform::SkyCore* FindSky(SceneBuild& b) {
  for (GameObject* o : b.scene().rootObjects())
    if (auto* s = o->GetComponent<platform::SkyCore>()) return s;
  return nullptr;
}

// The haze across the day, matched to the sky's horizon: dark blue at night (no bright
// band where the ground meets the sky), orange at dawn and dusk, warm sand by day.
Gradient FogGradient() {
  const Color night{0.04f, 0.05f, 0.09f, 1};
  const Color dawn{0.72f, 0.47f, 0.33f, 1};
  const Color day{0.80f, 0.74f, 0.62f, 1};
  const Color dusk{0.70f, 0.43f, 0.30f, 1};
  Gradient g;
  g.SetKeys({{0.0f, night},
             {0.21f, night},
             {0.25f, dawn},
             {0.32f, day},
             {0.68f, day},
             {0.75f, dusk},
             {0.79f, night},
             {1.0f, night}});
  return g;
}

}  // namespace

void LoadMenuOnClick(platform::Button& button, Engine& engine) {
  // The menu is loaded once, however often the button is pressed while it loads, and not
  // over a new run that START AGAIN began.
  Engine* e = &engine;
  auto menuLoad = std::make_shared<bool>(false);
  button.onClick.AddSceneHandler([e, menuLoad] {
    if (*menuLoad || e->scenes().loading()) return;
    if (auto load = e->scenes().LoadSceneAsync(kMenuScene)) {
      load->allowSceneActivation = true;
      *menuLoad = true;
    }
  });
}

void BuildGameFrontEnd(SceneBuild& b) {
  platform::SkyCore* sky = FindSky(b);
  GameObject& fog = b.CreateObject("Fog Tint");
  auto& tint = fog.AddComponent<NimbraFogSyncronizer>();
  tint.m_nimbraCoreSystem = sky;
  tint.m_fogColorGradient = FogGradient();

  auto highQuality = frontend::AddHighQualityVolume(b);

  GameObject& canvas = b.CreateObject("Pause Canvas");
  canvas.layer = Layers::UI;
  ui::MakeCanvas(canvas, 5);

  // The top right corner, on foot and in the car (the car's mirror and lights sit below).
  GameObject& clockObj = ui::Child(canvas, "Clock", {1, 1}, {-86, -20}, {96, 56}, {1, 1});
  ui::AddPanel(clockObj, {0.05f, 0.05f, 0.06f, 0.6f}).raycastTarget = false;
  auto& clockText = ui::AddLabel(ui::StretchedChild(clockObj, "Text"), "08:00", 24,
                                 TextAnchor::MiddleCenter, frontend::kAccent);
  auto& clock = clockObj.AddComponent<ShowTimeNimbra>();
  clock.textTime = &clockText;
  clock.nimbraCore = sky;

  GameObject& pauseObj = ui::Child(canvas, "Pause Button", {1, 1}, {-20, -20}, {56, 56}, {1, 1});
  auto& pauseButton =
      ui::AddButton(pauseObj, "II", frontend::kButtonColor, 24, frontend::kTextColor);
  // The key that works it, in the corner, as on the other buttons.
  ui::AddLabel(ui::Child(pauseObj, "Key Hint", {0, 1}, {3, -2}, {30, 14}, {0, 1}), "ESC", 10,
               TextAnchor::UpperLeft, {1.0f, 0.8f, 0.45f, 1});
  auto& pause = pauseObj.AddComponent<PauseGame>();

  // The pause menu, a screen of its own over the game, taking every tap meant for below.
  GameObject& menu = b.CreateObject("Pause Menu");
  menu.layer = Layers::UI;
  // Above the lose panel and the sleep fade: Escape always shows what it did.
  ui::MakeCanvas(menu, 25);
  menu.AddComponent<CursorPanel>();  // the pointer is free while it shows
  ui::AddPanel(menu, {0, 0, 0, 0.55f});
  GameObject& box = ui::Child(menu, "Pause Box", {0.5f, 0.5f}, {0, 0}, {420, 440});
  ui::AddPanel(box, frontend::kPanelColor);
  frontend::AddTermLabel(ui::Child(box, "Title", {0.5f, 1}, {0, -50}, {400, 60}), "PAUSED", 40,
                         TextAnchor::MiddleCenter, frontend::kAccent);
  auto& resume =
      frontend::AddTermButton(box, "Resume Button", "RESUME", {0.5f, 0.5f}, {0, 70}, {320, 60});
  auto& settingsButton = frontend::AddTermButton(box, "Pause Settings Button", "SETTINGS",
                                                 {0.5f, 0.5f}, {0, -6}, {320, 60});
  auto& toMenu =
      frontend::AddTermButton(box, "Menu Button", "MENU", {0.5f, 0.5f}, {0, -82}, {320, 60});
  auto& quit =
      frontend::AddTermButton(box, "Pause Quit Button", "QUIT", {0.5f, 0.5f}, {0, -158}, {320, 60});
  menu.SetActive(false);
  pause.pauseMenu = &menu;

  auto settings = frontend::BuildSettingsPanel(b, 30, highQuality);

  Ref<PauseGame> pauseRef(&pause);
  auto toggle = [pauseRef] {
    if (auto* p = pauseRef.get()) p->PauseGameOnOff();
  };
  pauseButton.onClick.AddSceneHandler(toggle);
  resume.onClick.AddSceneHandler(toggle);
  Ref<GameObject> settingsPanel(settings.panel);
  settingsButton.onClick.AddSceneHandler([settingsPanel] {
    if (GameObject* p = settingsPanel.get()) p->SetActive(true);
  });
  LoadMenuOnClick(toMenu, b.engine());
  Engine* engine = &b.engine();
  quit.onClick.AddSceneHandler([engine] { engine->RequestQuit(); });

  // Escape: closes the settings panel when it is open, else works the pause button.
  GameObject& keys = b.CreateObject("Pause Shortcut");
  auto& esc = keys.AddComponent<ButtonShortcut>();
  esc.inputButton = platform::Buttons::Pause;
  esc.targets = {settings.back, &pauseButton};
}

}  // namespace mm::scenes
