#pragma once
// For the tests that play the game scene as the game sets it up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/Engine.h"
#include "scenes/GameScenes.h"
#include "scenes/GameSetup.h"

namespace mm::test {

// SetUpGame straight into the game scene (past the start-up card and the menu), saving into
// `dataDir`, with the world's seed fixed so every run meets the same road.
inline ::testing::AssertionResult SetUpGameScene(Engine& engine, const std::string& dataDir,
                                                 std::uint64_t seed = 7) {
  GameOptions opts;
  opts.dataDir = dataDir;
  opts.scene = scenes::kGameScene;
  opts.seed = seed;
  opts.seeded = true;
  std::string error;
  if (!SetUpGame(engine, opts, error)) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

}  // namespace mm::test
