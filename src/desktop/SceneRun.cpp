/*
 * Drives a DesktopApp with a hidden window for a set number of frames and returns the captured
 * picture. RunScene builds the game first and then hands over to RunFrames, which owns the app for
 * the length of the call. The hooks run in between: afterSetUp once after a successful Init,
 * beforeFrame ahead of each frame.
 */
#include "desktop/SceneRun.h"

#include <cstdlib>

#include "platform/Ui.h"

namespace mm::desktop {

void UseHeadlessDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

SceneRunResult RunFrames(Engine& engine, const SceneRun& run) {
  SceneRunResult result;
  DesktopApp app;
  DesktopConfig cfg;
  cfg.width = run.width;
  cfg.height = run.height;
  cfg.hidden = true;
  cfg.title = "Mirage Mile (test)";
  cfg.assetDir = AssetDirectory(run.options.assetDir);
  result.init = app.Init(engine, cfg, result.error);
  if (result.init != InitResult::Ok) return result;
  if (run.afterSetUp) run.afterSetUp(engine);
  for (int i = 0; i < run.frames; ++i) {
    if (run.beforeFrame) run.beforeFrame(engine, i);
    // The request has to precede the frame it captures: with 60 frames it is made at i = 59.
    if (i == run.frames - 1) app.CaptureNextFrame();
    app.Frame(run.frameTime);
  }
  result.picture = app.lastCapture();
  app.Shutdown();
  return result;
}

bool TapObject(Engine& engine, std::string_view objectName) {
  auto* ui = engine.Get<platform::Ui>();
  GameObject* o = engine.Find(objectName);
  if (!ui || !o) return false;
  auto* rt = o->GetComponent<platform::RectTransform>();
  if (!rt) return false;
  return ui->Tap(rt->rect().center());
}

SceneRunResult RunScene(Engine& engine, const SceneRun& run) {
  SceneRunResult result;
  if (!SetUpGame(engine, run.options, result.error)) return result;
  return RunFrames(engine, run);
}

}  // namespace mm::desktop
