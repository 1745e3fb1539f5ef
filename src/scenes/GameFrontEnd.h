#pragma once
// The front end's part of the game scene: the pause button and pause menu (resume,
// settings, menu, quit), the settings panel, the clock on the HUD, the fog that follows
// the time of day, and Escape for the pause button.
#include "core/Scene.h"
#include "platform/Ui.h"

namespace mm::scenes {

// Call in the game scene's last build step, once the sky exists.
void BuildGameFrontEnd(SceneBuild& build);

// Makes `button` load the menu: the game scene's components save what they hold as the
// scene unloads. Nothing happens while another load (the menu, a new run) is under way.
void LoadMenuOnClick(platform::Button& button, Engine& engine);

}  // namespace mm::scenes
