#pragma once
// The front end's part of the game scene: the pause button and pause menu (resume,
// settings, menu, quit), the settings panel, the clock on the HUD, the fog that follows
// the time of day, and Escape for the pause button.
#include "engine/core/Scene.h"

namespace mm::scenes {

// Call in the game scene's last build step, once the sky exists.
void BuildGameFrontEnd(SceneBuild& build);

}  // namespace mm::scenes
