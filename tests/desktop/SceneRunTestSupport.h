#pragma once
// For the tests that run a whole scene in a hidden window, as the game starts it.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "desktop/SceneRun.h"

namespace mm::desktop {

// `scene` for `frames` frames at the default window size, saving into `dataDir`; a seed
// fixes the world so the pictures look the same every run.
inline SceneRun SceneRunFor(const std::string& scene, const std::string& dataDir, int frames,
                            std::optional<std::uint64_t> seed = std::nullopt) {
  SceneRun run;
  run.options.scene = scene;
  run.options.dataDir = dataDir;
  if (seed) {
    run.options.seed = *seed;
    run.options.seeded = true;
  }
  run.frames = frames;
  return run;
}

// MM_TEST_SHOTS=<folder> keeps the picture as <folder>/<name>.png, to look at by eye.
inline void KeepShot(const Picture& p, const std::string& name) {
  if (const char* dir = std::getenv("MM_TEST_SHOTS")) {
    std::string error;
    p.SavePng(std::string(dir) + "/" + name + ".png", error);
  }
}

}  // namespace mm::desktop
