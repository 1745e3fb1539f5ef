#pragma once
// The player's screen: the health, water and stamina bars (shown on foot and in the car),
// the prompt and crosshair, the drop and store buttons and the four inventory slots (on
// foot), the lose panel and the fade to black the bed plays.
#include "core/Scene.h"
#include "platform/Ui.h"
#include "scenes/Dashboard.h"

namespace mm::scenes {

struct InventorySlotButton {
  platform::Button* button = nullptr;
  platform::Text* count = nullptr;  // the first label under the button, as the slot expects
};

struct PlayerHud {
  platform::Image* healthFill = nullptr;
  platform::Image* waterFill = nullptr;
  platform::Image* staminaFill = nullptr;
  platform::Text* prompt = nullptr;
  platform::Button* dropButton = nullptr;
  platform::Button* storeButton = nullptr;
  InventorySlotButton water, bandage, cans, gun;
  GameObject* losePanel = nullptr;  // hidden until health runs out
  platform::Button* startAgainButton = nullptr;
  platform::Button* menuButton = nullptr;  // on the lose panel: back to the menu
  GameObject* fade = nullptr;              // a black screen at alpha 0 with its fade tween
};

// The key each on-screen action answers to on a keyboard, shown on its button.
inline constexpr const char* kUseKey = "E";
inline constexpr const char* kDropKey = "G";
inline constexpr const char* kStoreKey = "F";
inline constexpr const char* kSlotKeys[4] = {"1", "2", "3", "4"};
inline constexpr const char* kStartAgainKey = "Enter";
inline constexpr const char* kMenuKey = "M";

// Builds the HUD into the dashboard's canvas (bars, on-foot controls) and two canvases of
// its own above it (the lose panel, the fade). Adds the key hint to the dashboard's USE
// button. The "start again" button reloads the game scene; "menu" loads the menu.
PlayerHud BuildPlayerHud(SceneBuild& build, const Dashboard& dash);

// Small key caps on buttons, so the keyboard's shortcuts are in sight: in the top-left
// corner, or at `anchor` (a round button takes it at its top).
void AddKeyHint(GameObject& button, const char* key, Vector2 anchor = {0, 1});
inline void AddKeyHint(platform::Button& button, const char* key, Vector2 anchor = {0, 1}) {
  AddKeyHint(button.gameObject(), key, anchor);
}

}  // namespace mm::scenes
