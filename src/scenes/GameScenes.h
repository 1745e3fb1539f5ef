#pragma once
// The game's scenes, registered in build order: the first one is where the game starts.
#include "core/Scene.h"

namespace mm::scenes {

// The title card shown while the advertising service starts: the first scene of the build.
inline constexpr const char* kStartUpScene = "Start";
// The menu with the loading screen.
inline constexpr const char* kMenuScene = "Menu";
// The drive along the endless road.
inline constexpr const char* kGameScene = "Game";

// Registers every scene of the game that is not registered yet.
void RegisterScenes(SceneManager& scenes);

// The scenes' builders (also for tests that load one on their own engine).
void BuildStartUpScene(SceneBuild& build);
void BuildMenuScene(SceneBuild& build);
void BuildGameScene(SceneBuild& build);

}  // namespace mm::scenes
