#pragma once
// The front end's screens shared by the menu and the game scene: the look of their panels
// and buttons, and the settings panel (volume and graphics quality).
#include <string>

#include "core/Scene.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace mm {
class SettingManager;
}

namespace mm::scenes::frontend {

inline const Color kPanelColor{0.06f, 0.05f, 0.05f, 0.82f};
inline const Color kButtonColor{0.16f, 0.13f, 0.11f, 0.92f};
inline const Color kAccent{1.0f, 0.68f, 0.18f, 1};
inline const Color kTextColor{0.96f, 0.93f, 0.86f, 1};

// A label showing a translated term.
platform::Text& AddTermLabel(GameObject& o, const std::string& term, int fontSize,
                             platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter,
                             Color color = kTextColor);
// A button with a translated label, pivot and anchor at `anchor`.
platform::Button& AddTermButton(GameObject& parent, const std::string& name,
                                const std::string& term, Vector2 anchor, Vector2 position,
                                Vector2 size, int fontSize = 26);

// What the high-quality level adds over a scene's look: bloom around lights and glare.
// Its effects are switched by the settings panel.
platform::ProfileRef MakeHighQualityProfile();
// That profile on a "High Quality Post Processing" volume above the scene's own look.
platform::ProfileRef AddHighQualityVolume(SceneBuild& build);

struct SettingsPanel {
  GameObject* root = nullptr;   // an active canvas carrying the SettingManager
  GameObject* panel = nullptr;  // the panel itself, hidden until opened
  platform::Button* back = nullptr;
  SettingManager* manager = nullptr;
};

// The settings panel on its own canvas above `sortingOrder`; Back hides it.
SettingsPanel BuildSettingsPanel(SceneBuild& build, int sortingOrder,
                                 platform::ProfileRef highQualityProfile);

}  // namespace mm::scenes::frontend
