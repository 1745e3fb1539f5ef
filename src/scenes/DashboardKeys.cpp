#include "scenes/DashboardKeys.h"

#include <initializer_list>

#include "core/Engine.h"

#include "platform/Input.h"
#include "scenes/ButtonShortcut.h"
#include "scenes/PedalButton.h"
#include "scenes/PlayerHud.h"

namespace mm::scenes {

namespace {

// The radio's buttons are too small for a cap beside their label: it hangs below them.
void KeyHintBelow(platform::Button& button, const char* key) {
  AddKeyHint(button, key, {0.5f, 0});
  Transform& caps = button.gameObject().transform();
  Transform* cap = caps.children().back();
  auto* rect = cap->gameObject().GetComponent<platform::RectTransform>();
  rect->pivot = {0.5f, 1};
  rect->anchoredPosition = {0, -4};
}

}  // namespace

void AddDashboardKeys(SceneBuild& build, const Dashboard& dash) {
  // Round buttons and the pedals take the cap at their top, the rest in the corner.
  AddKeyHint(*dash.engineButton, kEngineKey, {0.5f, 1});
  AddKeyHint(*dash.exitButton, kExitKey);
  AddKeyHint(*dash.lightsButton, kLightsKey);
  AddKeyHint(*dash.rearViewButton, kMirrorKey);
  KeyHintBelow(*dash.radioPlay, kRadioKey);
  KeyHintBelow(*dash.radioStop, kRadioKey);
  KeyHintBelow(*dash.radioPrevious, kRadioPreviousKey);
  KeyHintBelow(*dash.radioNext, kRadioNextKey);
  AddKeyHint(dash.throttle->gameObject(), "W", {0.5f, 1});
  AddKeyHint(dash.brake->gameObject(), "S", {0.5f, 1});
  AddKeyHint(dash.steerLeft->gameObject(), "A", {0.5f, 1});
  AddKeyHint(dash.steerRight->gameObject(), "D", {0.5f, 1});

  GameObject& keys = build.CreateObject("Dashboard Shortcuts");
  auto shortcut = [&keys](std::string_view input,
                          std::initializer_list<platform::Selectable*> targets) {
    auto& s = keys.AddComponent<ButtonShortcut>();
    s.inputButton = input;
    s.skipCovered = true;  // not through the lose panel or the pause menu
    for (auto* t : targets) s.targets.emplace_back(t);
  };
  shortcut(platform::Buttons::EngineOnOff, {dash.engineButton});
  shortcut(platform::Buttons::Lights, {dash.lightsButton});
  shortcut(platform::Buttons::Mirror, {dash.rearViewButton});
  // RADIO and OFF share a place; only one of them shows at a time.
  shortcut(platform::Buttons::Radio, {dash.radioPlay, dash.radioStop});
  shortcut(platform::Buttons::RadioPrevious, {dash.radioPrevious});
  shortcut(platform::Buttons::RadioNext, {dash.radioNext});
}

}  // namespace mm::scenes
