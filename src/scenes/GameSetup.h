#pragma once
// Composition root: options from the command line, the engine's services and the game's
// scenes. Shared by the headless runner and the desktop game.
#include <cstdint>
#include <string>

namespace mm {

class Engine;

struct GameOptions {
  std::string scene;      // empty: the first scene of the build
  std::string dataDir;    // empty: the default data directory
  std::string screenshot; // desktop only
  int frames = -1;        // < 0: run until quit
  float frameTime = 1.0f / 60.0f;  // headless fixed frame time
  std::uint64_t seed = 0;
  bool seeded = false;
  int windowWidth = 1280, windowHeight = 720;
  bool windowed = false;
};

// Parses --scene, --data-dir, --seed, --frames, --dt, --screenshot, --windowed WxH.
bool ParseGameOptions(int argc, char** argv, GameOptions& out, std::string& error);

// Installs every service, registers the scenes and loads the first one (or opts.scene).
bool SetUpGame(Engine& engine, const GameOptions& opts, std::string& error);

}  // namespace mm
