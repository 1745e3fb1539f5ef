#pragma once
// The game's scenes, registered in build order: the first one is where the game starts.
#include "engine/core/Scene.h"

namespace mm::scenes {

// The drive along the endless road. Until the front end exists it is also the first scene.
inline constexpr const char* kGameScene = "Game";

// Registers every scene of the game that is not registered yet.
void RegisterScenes(SceneManager& scenes);

// The game scene's builder (also for tests that load it on their own engine).
void BuildGameScene(SceneBuild& build);

}  // namespace mm::scenes
