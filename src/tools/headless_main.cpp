// Headless runner: loads a scene and runs frames at a fixed frame time without a window, or
// plays the game with seeded random input for a soak run.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Engine.h"
#include "scenes/GameSetup.h"
#include "tools/soak/SoakRunner.h"

namespace {

constexpr const char* kUsage =
    "usage: mm-headless [--scene NAME] [--data-dir DIR] [--seed N] [--frames N] [--dt SECONDS]\n"
    "       mm-headless --soak SECONDS [--seed N] [--data-dir DIR] [--dt SECONDS]\n"
    "  --frames N      frames to run (default 600)\n"
    "  --dt SECONDS    fixed frame time (default 1/60)\n"
    "  --soak SECONDS  play with seeded random input for this much simulated time and\n"
    "                  report log lines, objects and memory over time and a final-state hash\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  mm::GameOptions opts;
  std::string error;
  if (!mm::ParseGameOptions(argc, argv, opts, error, mm::GameRunner::Headless)) {
    std::fprintf(stderr, "mm-headless: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (opts.soakSeconds > 0) {
    mm::soak::SoakOptions soak;
    soak.seconds = opts.soakSeconds;
    soak.seed = opts.seeded ? opts.seed : 1;
    soak.frameTime = opts.frameTime;
    soak.dataDir = opts.dataDir;
    soak.scene = opts.scene;
    soak.report = stdout;
    mm::soak::SoakResult result;
    if (!mm::soak::RunSoak(soak, result, error)) {
      std::fprintf(stderr, "mm-headless: %s\n", error.c_str());
      return result.badOption ? 2 : 1;
    }
    return result.ok() ? 0 : 1;
  }
  if (opts.frames < 0) opts.frames = 600;
  mm::Engine engine(mm::EngineOptions{opts.seed, opts.seeded});
  if (!mm::SetUpGame(engine, opts, error)) {
    std::fprintf(stderr, "mm-headless: %s\n", error.c_str());
    // A scene name that does not exist is a bad option, as in the game; anything else is
    // the machine's.
    bool badScene = !opts.scene.empty() && !engine.scenes().Has(opts.scene);
    return badScene ? 2 : 1;
  }
  int ran = 0;
  // A Quit button ends the run through the engine, as the frame limit does.
  for (; ran < opts.frames && !engine.quitting(); ++ran) engine.Tick(opts.frameTime);
  const std::string scene = engine.scenes().activeScene().name();
  engine.Quit();
  std::printf("mm-headless: ran %d frames of scene \"%s\"\n", ran, scene.c_str());
  return 0;
}
