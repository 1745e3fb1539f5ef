// The front end in a hidden window: the menu's view behind its panel, and the night
// horizon with the fog following the time of day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "SceneRunTestSupport.h"
#include "core/Engine.h"
#include "desktop/SceneRun.h"
#include "platform/Sky.h"
#include "support/TestSupport.h"

namespace mm::desktop {
namespace {

float Brightness(Color c) {
  return (c.r + c.g + c.b) / 3;
}

TEST(FrontEndDesktop, TheMenuShowsTheRoadAtDuskBesideItsPanel) {
  UseHeadlessDrivers();
  test::TempDir data;
  test::TestEngine engine;
  SceneRun run = SceneRunFor("Menu", data.path(), 5);
  SceneRunResult r = RunScene(engine.engine, run);
  if (r.init == InitResult::NoDisplay) GTEST_SKIP() << r.error;
  ASSERT_TRUE(r.ok()) << r.error;
  const Picture& p = r.picture;
  KeepShot(p, "menu");
  // Right of the panel: a warm evening sky above, darker ground below, not one flat colour.
  Color sky = p.Average(p.width * 3 / 4, 5, p.width - 5, p.height / 5);
  Color ground = p.Average(p.width * 3 / 4, p.height * 4 / 5, p.width - 5, p.height - 5);
  EXPECT_GT(sky.r, sky.b) << "a dusk sky is warm";
  EXPECT_GT(Brightness(sky), Brightness(ground) + 0.1f);
}

// At night the haze at the horizon is as dark as the sky around it: no pale band where the
// ground meets the sky.
TEST(FrontEndDesktop, AtNightTheHorizonShowsNoBrightBand) {
  UseHeadlessDrivers();
  test::TempDir data;
  test::TestEngine engine;
  SceneRun run = SceneRunFor("Game", data.path(), 10, 3);
  run.afterSetUp = [](Engine& e) {
    if (auto* sky = e.FindFirstObjectOfType<platform::SkyCore>()) sky->SetTimeline(1);
  };
  SceneRunResult r = RunScene(engine.engine, run);
  if (r.init == InitResult::NoDisplay) GTEST_SKIP() << r.error;
  ASSERT_TRUE(r.ok()) << r.error;
  const Picture& p = r.picture;
  KeepShot(p, "night");
  // The brightest row band across the middle third of the height, left of the HUD's bars.
  float brightest = 0;
  for (int y = p.height / 3; y < p.height * 2 / 3; y += 4)
    brightest = std::max(brightest, Brightness(p.Average(p.width / 4, y, p.width * 3 / 4, y + 4)));
  EXPECT_LT(brightest, 0.25f);
}

}  // namespace
}  // namespace mm::desktop
