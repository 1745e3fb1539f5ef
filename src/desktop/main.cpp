// The desktop game: a window, the renderer, sound and controls around the engine.
//   mm-game [--scene NAME] [--data-dir DIR] [--seed N] [--frames N]
//           [--screenshot FILE.png] [--windowed WxH]
// Keys: see Controls.h.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Engine.h"
#include "desktop/DesktopApp.h"
#include "engine/store/DataDirectory.h"
#include "scenes/GameSetup.h"

namespace {

constexpr const char* kUsage =
    "usage: mm-game [--scene NAME] [--data-dir DIR] [--seed N] [--frames N]\n"
    "               [--screenshot FILE.png] [--windowed WxH]\n"
    "  --frames N           quit after N frames\n"
    "  --screenshot FILE    write the last frame to FILE (PNG); exits 1 when it cannot\n"
    "  --windowed WxH       a window of that size instead of full screen\n"
    "  (a fixed frame time, --dt, is for mm-headless only)\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  mm::GameOptions opts;
  std::string error;
  if (!mm::ParseGameOptions(argc, argv, opts, error, mm::GameRunner::Game)) {
    std::fprintf(stderr, "mm-game: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (!opts.screenshot.empty() && opts.frames < 0) {
    // Without a frame count the picture is taken when the window closes.
    std::fprintf(stderr, "mm-game: the screenshot is written when the game ends\n");
  }

  mm::Engine engine(mm::EngineOptions{opts.seed, opts.seeded});
  if (!mm::SetUpGame(engine, opts, error)) {
    std::fprintf(stderr, "mm-game: %s\n", error.c_str());
    // A scene name that does not exist is a bad option; anything else is the machine's.
    bool badScene = !opts.scene.empty() && !engine.scenes().Has(opts.scene);
    return badScene ? 2 : 1;
  }

  mm::desktop::DesktopConfig cfg;
  cfg.width = opts.windowWidth;
  cfg.height = opts.windowHeight;
  cfg.fullscreen = !opts.windowed;
  cfg.assetDir = mm::AssetDirectory(opts.assetDir);
  std::string dirError;
  std::string dataDir = mm::ResolveDataDirectory(opts.dataDir, &dirError);
  if (!dataDir.empty()) {
    cfg.screenshotDir = dataDir + "/screenshots";
    if (!mm::MakeDirectories(cfg.screenshotDir, &dirError)) cfg.screenshotDir.clear();
  }

  mm::desktop::DesktopApp app;
  if (app.Init(engine, cfg, error) != mm::desktop::InitResult::Ok) {
    std::fprintf(stderr, "mm-game: %s\n", error.c_str());
    engine.Quit();
    return 1;
  }
  int rc = app.Run(opts.frames, opts.screenshot);
  engine.Quit();
  app.Shutdown();
  return rc;
}
