#include "scenes/PlayerHud.h"

#include <memory>
#include <string>

#include "core/Engine.h"
#include "engine/services/ui/UiBuild.h"
#include "frontend/ShowADS.h"
#include "platform/Tween.h"
#include "scenes/CursorPanel.h"
#include "scenes/GameFrontEnd.h"

namespace mm::scenes {

namespace {

using platform::Image;
using platform::TextAnchor;

const Color kPanel{0.05f, 0.05f, 0.06f, 0.55f};
const Color kButton{0.14f, 0.14f, 0.16f, 0.85f};
const Color kText = Color::white();
const Color kKeyCap{1.0f, 0.85f, 0.45f, 1};

// One labelled bar of the survival panel; returns its fill.
Image& Bar(GameObject& panel, const char* name, const char* title, float y, Color fill) {
  GameObject& row = ui::Child(panel, name, {0, 1}, {10, y}, {210, 26}, {0, 1});
  ui::AddLabel(ui::Child(row, "Title", {0, 0.5f}, {0, 0}, {76, 26}, {0, 0.5f}), title, 15,
               TextAnchor::MiddleLeft, kText);
  GameObject& back = ui::Child(row, "Bar", {0, 0.5f}, {80, 0}, {126, 14}, {0, 0.5f});
  ui::AddPanel(back, {0.18f, 0.18f, 0.2f, 0.9f}).raycastTarget = false;
  GameObject& f = ui::StretchedChild(back, "Fill", 2, 2, 2, 2);
  Image& img = ui::AddPanel(f, fill);
  img.type = Image::Type::Filled;
  img.fillMethod = Image::FillMethod::Horizontal;
  img.raycastTarget = false;
  return img;
}

platform::Button& HudButton(GameObject& parent, const char* name, const char* label, Vector2 anchor,
                            Vector2 pos, Vector2 size, const char* key) {
  GameObject& o = ui::Child(parent, name, anchor, pos, size, anchor);
  auto& b = ui::AddButton(o, label, kButton, 19, kText);
  AddKeyHint(b, key);
  return b;
}

// A slot button: its count label comes first under it (the inventory takes the first label
// it finds), then the item's name and the key cap.
InventorySlotButton Slot(GameObject& parent, const char* name, const char* label, float x,
                         const char* key) {
  InventorySlotButton s;
  GameObject& o = ui::Child(parent, name, {0.5f, 0}, {x, 20}, {116, 64}, {0.5f, 0});
  s.button = &ui::AddButton(o, "", kButton);
  s.count = &ui::AddLabel(ui::Child(o, "Count", {1, 1}, {-6, -4}, {40, 24}, {1, 1}), "0", 20,
                          TextAnchor::UpperRight, kKeyCap);
  ui::AddLabel(ui::Child(o, "Name", {0.5f, 0}, {0, 6}, {112, 24}, {0.5f, 0}), label, 15,
               TextAnchor::MiddleCenter, kText);
  AddKeyHint(*s.button, key);
  return s;
}

}  // namespace

void AddKeyHint(GameObject& button, const char* key, Vector2 anchor) {
  const Vector2 inset{anchor.x < 0.25f   ? 4.0f
                      : anchor.x > 0.75f ? -4.0f
                                         : 0.0f,
                      anchor.y > 0.75f ? -4.0f : 4.0f};
  GameObject& cap = ui::Child(button, "Key", anchor, inset, {0, 20}, anchor);
  auto* rect = cap.GetComponent<platform::RectTransform>();
  const float width = 12.0f + 10.0f * static_cast<float>(std::string(key).size());
  rect->sizeDelta = {width, 20};
  auto& back = ui::AddPanel(cap, {0, 0, 0, 0.55f});
  back.raycastTarget = false;
  ui::AddLabel(ui::StretchedChild(cap, "Text"), key, 14, TextAnchor::MiddleCenter, kKeyCap);
}

PlayerHud BuildPlayerHud(SceneBuild& build, const Dashboard& dash) {
  PlayerHud h;
  GameObject& canvas = *dash.canvas;

  // Survival bars on the left, between the car's top row and its steering buttons, so
  // they stay in sight both on foot and in the car.
  GameObject& bars = ui::Child(canvas, "Survival Bars", {0, 0.5f}, {20, 60}, {230, 100}, {0, 0.5f});
  ui::AddPanel(bars, kPanel).raycastTarget = false;
  h.healthFill = &Bar(bars, "Health", "HEALTH", -8, {0.85f, 0.2f, 0.18f, 1});
  h.waterFill = &Bar(bars, "Water", "WATER", -38, {0.25f, 0.6f, 0.95f, 1});
  h.staminaFill = &Bar(bars, "Stamina", "STAMINA", -68, {0.45f, 0.85f, 0.3f, 1});

  // On foot: crosshair, prompt, the hand's buttons beside USE, the slots along the bottom.
  GameObject& foot = *dash.playerUI;
  GameObject& cross = ui::Child(foot, "Crosshair", {0.5f, 0.5f}, {0, 0}, {6, 6});
  auto& dot = ui::AddPanel(cross, {1, 1, 1, 0.8f});
  dot.sprite = kCircleSprite;
  dot.raycastTarget = false;
  GameObject& prompt = ui::Child(foot, "Prompt", {0.5f, 0.5f}, {0, -56}, {640, 40});
  h.prompt = &ui::AddLabel(prompt, "", 26, TextAnchor::MiddleCenter, kText);
  h.prompt->bold = true;

  AddKeyHint(*dash.useButton, kUseKey, {0.5f, 1});
  h.storeButton =
      &HudButton(foot, "Store Button", "STORE", {1, 0}, {-210, 170}, {124, 56}, kStoreKey);
  h.dropButton = &HudButton(foot, "Drop Button", "DROP", {1, 0}, {-210, 240}, {124, 56}, kDropKey);

  h.water = Slot(foot, "Water Slot", "WATER", -186, kSlotKeys[0]);
  h.bandage = Slot(foot, "Bandage Slot", "BANDAGES", -62, kSlotKeys[1]);
  h.cans = Slot(foot, "Cans Slot", "FOOD", 62, kSlotKeys[2]);
  h.gun = Slot(foot, "Gun Slot", "SHOTGUN", 186, kSlotKeys[3]);

  // The lose panel lies over everything but the fade and takes every tap.
  GameObject& loseCanvas = build.CreateObject("Lose Canvas");
  loseCanvas.layer = Layers::UI;
  ui::MakeCanvas(loseCanvas, 10);
  GameObject& lose = ui::StretchedChild(loseCanvas, "Lose Panel");
  // An interstitial, if one has loaded, when the run is over anyway.
  lose.AddComponent<ShowADS>();
  ui::AddPanel(lose, {0.12f, 0.02f, 0.02f, 0.82f});
  lose.AddComponent<CursorPanel>();
  ui::AddLabel(ui::Child(lose, "Title", {0.5f, 0.5f}, {0, 90}, {900, 80}), "YOU DID NOT MAKE IT",
               54, TextAnchor::MiddleCenter, {1, 0.85f, 0.75f, 1})
      .bold = true;
  ui::AddLabel(ui::Child(lose, "Subtitle", {0.5f, 0.5f}, {0, 30}, {900, 36}),
               "The desert took you. The road is still there.", 22, TextAnchor::MiddleCenter,
               {0.9f, 0.8f, 0.75f, 1});
  GameObject& again = ui::Child(lose, "Start Again Button", {0.5f, 0.5f}, {0, -60}, {330, 70});
  h.startAgainButton = &ui::AddButton(again, "START AGAIN", {0.7f, 0.16f, 0.12f, 1}, 26, kText);
  AddKeyHint(*h.startAgainButton, kStartAgainKey);
  GameObject& menu = ui::Child(lose, "Lose Menu Button", {0.5f, 0.5f}, {0, -150}, {330, 60});
  h.menuButton = &ui::AddButton(menu, "MENU", kButton, 24, kText);
  AddKeyHint(*h.menuButton, kMenuKey);
  LoadMenuOnClick(*h.menuButton, build.engine());
  Engine* engine = &build.engine();
  auto pending = std::make_shared<std::weak_ptr<AsyncLoad>>();
  // A new run of this scene; a second press while it (or the menu) loads does nothing.
  h.startAgainButton->onClick.AddSceneHandler([engine, pending] {
    if (auto running = pending->lock(); running && !running->isDone()) return;
    if (engine->scenes().loading()) return;
    *pending = engine->scenes().LoadSceneAsync(engine->scenes().activeScene().name());
  });
  lose.SetActive(false);
  h.losePanel = &lose;

  // The bed's fade: black, clear until its tween runs; it never takes taps.
  GameObject& fadeCanvas = build.CreateObject("Fade Canvas");
  fadeCanvas.layer = Layers::UI;
  ui::MakeCanvas(fadeCanvas, 20);
  GameObject& fade = ui::StretchedChild(fadeCanvas, "Sleep Fade");
  auto& black = ui::AddPanel(fade, {0, 0, 0, 0});
  black.raycastTarget = false;
  auto& anim = fade.AddComponent<platform::TweenAnimation>();
  platform::TweenSettings s;
  s.property = platform::TweenProperty::GraphicAlpha;
  s.from = {0, 0, 0};
  s.to = {1, 0, 0};
  s.duration = 0.8f;  // black before the clock jumps, a second after the tap
  s.ease = platform::Ease::InOutSine;
  anim.SetTween(s);
  h.fade = &fade;
  return h;
}

}  // namespace mm::scenes
