#pragma once
// Composition root: options from the command line, the engine's services and the game's
// scenes. Shared by the headless runner and the desktop game.
#include <cstdint>
#include <string>

namespace mm {

class Engine;

struct GameOptions {
  std::string scene;               // empty: the first scene of the build
  std::string dataDir;             // empty: the default data directory
  std::string assetDir;            // empty: $MM_ASSET_DIR, else the source tree's assets folder
  std::string screenshot;          // desktop only
  int frames = -1;                 // < 0: run until quit
  float frameTime = 1.0f / 60.0f;  // headless fixed frame time
  std::uint64_t seed = 0;
  bool seeded = false;
  int windowWidth = 1280, windowHeight = 720;
  bool windowed = false;
  double soakSeconds = 0;  // headless only: > 0 plays the game with random input this long
};

// Bounds of the numbers on the command line.
inline constexpr std::uint64_t kMaxFrames = 2147483647;
inline constexpr double kMaxSoakSeconds = 1e7;  // about 116 days of play
// The renderer keeps several full-size buffers per window pixel: past 8K the window
// would take gigabytes.
inline constexpr std::uint64_t kMinWindowWidth = 160, kMinWindowHeight = 120;
inline constexpr std::uint64_t kMaxWindowSide = 8192;
inline constexpr std::uint64_t kMaxWindowPixels = 7680ull * 4320ull;

// Which program reads the options: each takes only its own.
enum class GameRunner { Game, Headless };

// Parses --scene, --data-dir, --seed, --frames; the game also --screenshot and --windowed WxH,
// the headless runner --dt and --soak. Numbers are checked strictly: a sign, trailing text or
// a value out of range is an error, never wrapped or cut.
bool ParseGameOptions(int argc, char** argv, GameOptions& out, std::string& error,
                      GameRunner runner = GameRunner::Game);

// Installs every engine service the game uses (each one the engine does not have yet: a
// caller may put its own in first), registers the scenes and loads the first one, or
// opts.scene. False with a reason when the data folder cannot be made or there is no such
// scene.
bool SetUpGame(Engine& engine, const GameOptions& opts, std::string& error);

// The folder of the game's shipped files (translations, pictures): `overrideDir` if not empty,
// else $MM_ASSET_DIR, else the source tree's assets folder. The one answer for every runner.
std::string AssetDirectory(const std::string& overrideDir = {});

}  // namespace mm
