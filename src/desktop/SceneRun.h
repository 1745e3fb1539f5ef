#pragma once
// Runs frames of a game scene in a window nobody sees and hands back the last picture:
// the smoke tests' way in. The engine stays with the caller, so a test can inspect the
// scene afterwards (labels, levels) through it.
//
//   desktop::UseHeadlessDrivers();
//   test::TestEngine engine;
//   test::TempDir data;
//   desktop::SceneRun run;
//   run.options.dataDir = data.path();
//   run.frames = 400;
//   run.beforeFrame = [](Engine& e, int frame) {
//     if (frame == 2) desktop::TapObject(e, "Engine Button");
//     e.Get<platform::InputFeed>()->SetAxis("Throttle", frame >= 10 ? 1 : 0);
//   };
//   auto r = desktop::RunScene(engine, run);
//   if (r.init == desktop::InitResult::NoDisplay) GTEST_SKIP() << r.error;
//   ASSERT_TRUE(r.ok()) << r.error;
//   r.picture.At(x, y) ...
#include <functional>
#include <string>
#include <string_view>

#include "desktop/DesktopApp.h"
#include "scenes/GameSetup.h"

namespace mm::desktop {

struct SceneRun {
  GameOptions options;  // scene, seed, data folder (SetUpGame reads them)
  int frames = 60;
  float frameTime = 1.0f / 60;
  int width = 640, height = 360;
  // Called before each frame (0-based), e.g. to hold the throttle through the input service.
  std::function<void(Engine&, int frame)> beforeFrame;
  // Called once the scene is loaded and the window is open, before the first frame.
  std::function<void(Engine&)> afterSetUp;
};

struct SceneRunResult {
  InitResult init = InitResult::Failed;
  std::string error;  // why the window or the scene did not come up
  Picture picture;    // the last frame
  bool ok() const { return init == InitResult::Ok && error.empty(); }
};

// Selects SDL's off-screen video and dummy audio drivers for this process (tests; call
// before anything starts SDL).
void UseHeadlessDrivers();

// SetUpGame on `engine`, a hidden window, `frames` frames of `frameTime`, and the last
// frame's pixels. A window that cannot be made gives init == NoDisplay.
SceneRunResult RunScene(Engine& engine, const SceneRun& run);

// The same for a scene the caller built already (no SetUpGame).
SceneRunResult RunFrames(Engine& engine, const SceneRun& run);

// Taps the centre of the active UI object of that name through the UI's pointer routing,
// as a finger would. False when there is no such object or nothing there takes the tap.
bool TapObject(Engine& engine, std::string_view objectName);

}  // namespace mm::desktop
