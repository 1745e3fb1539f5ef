// Headless runner: loads a scene and runs frames at a fixed frame time without a window.
//   mm-headless [--scene NAME] [--frames N] [--dt SECONDS] [--seed N] [--data-dir DIR]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "scenes/GameSetup.h"

int main(int argc, char** argv) {
  mm::GameOptions opts;
  std::string error;
  if (!mm::ParseGameOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "mm-headless: %s\n", error.c_str());
    return 2;
  }
  if (opts.frames < 0) opts.frames = 600;
  mm::Engine engine(mm::EngineOptions{opts.seed, opts.seeded});
  if (!mm::SetUpGame(engine, opts, error)) {
    std::fprintf(stderr, "mm-headless: %s\n", error.c_str());
    return 1;
  }
  int ran = 0;
  // A Quit button ends the run through the engine, as the frame limit does.
  for (; ran < opts.frames && !engine.quitting(); ++ran) engine.Tick(opts.frameTime);
  const std::string scene = engine.scenes().activeScene().name();
  engine.Quit();
  std::printf("mm-headless: ran %d frames of scene \"%s\"\n", ran, scene.c_str());
  return 0;
}
