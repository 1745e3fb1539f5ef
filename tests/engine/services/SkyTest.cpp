/*
 * Checks the day clock of a sky core and what depends on it: hour and minute, sun direction, light
 * and ambient colour. Cores are created from a template, then driven either by running engine
 * frames or by setting the timeline directly. The timeline is in hours and dayLength in real
 * minutes per day. Rendering is installed beside the sky because the ambient colour is read back
 * from the render settings.
 */
#include <gtest/gtest.h>

#include "engine/services/rendering/RenderingService.h"
#include "engine/services/sky/SkyService.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::SkyCore;

class SkyTest : public ::testing::Test {
 protected:
  SkyTest() {
    InstallRendering(t.engine);
    InstallSky(t.engine);
  }
  // A sky core as a scene builds it: settings first, then creation.
  SkyCore& Make(float start, float dayLength) {
    // The fields are filled in while the template builds the object, so the core already has its
    // start hour and day length when Instantiate returns.
    Template tmpl{"Sky", [=](GameObject& root) {
                    auto& s = root.AddComponent<SkyCore>();
                    s.timelineStart = start;
                    s.dayLength = dayLength;
                  }};
    return *t.engine.Instantiate(tmpl, Vector3::zero(), Quaternion::identity())
                .GetComponent<SkyCore>();
  }
  test::TestEngine t;
};

TEST_F(SkyTest, HourAndMinuteFromTheTimeline) {
  SkyCore& sky = Make(8, 24);
  struct Case {
    float timeline;
    int hour, minute;
  };
  // Minutes are cut off, not rounded, apart from a small tolerance for float error. 7.0833 h is
  // 424.998 minutes and reads 7:05, and 23.9999 h is 1439.994 and reads 0:00, yet 12.999 h is
  // 779.94 and stays at 12:59.
  const Case cases[] = {{7.0833f, 7, 5},  {18.5f, 18, 30},   {0, 0, 0},      {24, 0, 0},
                        {23.9999f, 0, 0}, {12.999f, 12, 59}, {6.25f, 6, 15}, {0.0167f, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeline);
    sky.SetTimeline(c.timeline);
    EXPECT_FLOAT_EQ(sky.timeOfDay(), c.timeline);
    EXPECT_EQ(sky.hour(), c.hour);
    EXPECT_EQ(sky.minute(), c.minute);
  }
}

TEST_F(SkyTest, SetterKeepsTwentyFourAndWrapsOutsideValues) {
  SkyCore& sky = Make(8, 24);
  EXPECT_FLOAT_EQ(sky.timeline(), 8);
  sky.SetTimeline(24);
  EXPECT_FLOAT_EQ(sky.timeline(), 24);
  // Values outside 0..24 wrap by a whole day: 26.5 - 24 = 2.5 and -1 + 24 = 23. Exactly 24 is kept
  // as it is.
  sky.SetTimeline(26.5f);
  EXPECT_FLOAT_EQ(sky.timeline(), 2.5f);
  sky.SetTimeline(-1);
  EXPECT_FLOAT_EQ(sky.timeline(), 23);
  // NaN is ignored and the previous hour stays.
  sky.SetTimeline(std::nanf(""));
  EXPECT_FLOAT_EQ(sky.timeline(), 23);
}

TEST_F(SkyTest, AdvancesByDayLengthAndWrapsAtTwentyFour) {
  SkyCore& sky = Make(23.5f, 24);  // 24 minutes a day: one hour per real minute
  t.engine.RunFrames(58, 0.5f);    // 29 s
  EXPECT_NEAR(sky.timeline(), 23.9833f, 1e-3);
  // 31 s have now passed, about 0.5167 h, so 23.5 becomes 24.0167 and wraps to 0.0167. The part
  // beyond midnight must carry over instead of being reset to 0.
  t.engine.RunFrames(4, 0.5f);  // past midnight
  EXPECT_NEAR(sky.timeline(), 0.0167f, 1e-3);
  t.engine.RunFrames(58, 0.5f);
  EXPECT_NEAR(sky.timeline(), 0.5f, 1e-3);
  EXPECT_EQ(sky.hour(), 0);
  EXPECT_EQ(sky.minute(), 30);
}

TEST_F(SkyTest, PauseAndZeroDayLengthFreezeTheClock) {
  SkyCore& sky = Make(10, 1);
  t.engine.SetTimeScale(0);
  t.engine.RunFrames(100, 0.1f);
  EXPECT_FLOAT_EQ(sky.timeline(), 10);
  t.engine.SetTimeScale(1);
  t.engine.RunFrames(10, 0.25f);  // 2.5 s of a 60 s day = 1 hour
  EXPECT_NEAR(sky.timeline(), 11, 1e-3);
  // A day length of 0 stops the clock where it is, at 11.
  sky.dayLength = 0;
  t.engine.RunFrames(10, 0.25f);
  EXPECT_NEAR(sky.timeline(), 11, 1e-3);
}

TEST_F(SkyTest, SunAndColoursFollowTheDay) {
  SkyCore& sky = Make(12, 24);
  auto& sun = t.engine.CreateObject("Sun").AddComponent<platform::Light>();
  sun.type = platform::Light::Type::Directional;
  sky.sunLight = &sun;
  // The light and the render settings take their values from the core during a frame, so a tick
  // comes before they are read.
  t.engine.Tick(0.01f);
  EXPECT_GT(sky.sunDirection().y, 0.8f);
  EXPECT_TRUE(sky.isDay());
  EXPECT_GT(sun.intensity, 1);
  // The light's forward axis points from the sun towards the ground, opposite to sunDirection.
  EXPECT_LT(sun.gameObject().transform().forward().y, -0.8f);  // shines down
  const Color noonAmbient = t.engine.Get<platform::Rendering>()->renderSettings().ambientColor;
  EXPECT_EQ(noonAmbient, sky.ambientColor());

  sky.SetTimeline(0);
  t.engine.Tick(0.01f);
  EXPECT_LT(sky.sunDirection().y, -0.8f);
  EXPECT_FALSE(sky.isDay());
  EXPECT_FLOAT_EQ(sun.intensity, 0);
  EXPECT_LT(sky.zenithColor().b, 0.2f);
  // No frame runs after this call, so the sun direction has to follow the timeline at once.
  sky.SetTimeline(6.01f);
  EXPECT_NEAR(sky.sunDirection().y, 0, 0.02f);  // sunrise on the horizon
  EXPECT_GT(sky.sunDirection().x, 0.8f);        // in the east (+x)
}

TEST_F(SkyTest, MainIsTheFirstEnabledCore) {
  EXPECT_EQ(t.engine.Get<platform::Sky>()->main(), nullptr);
  SkyCore& a = Make(1, 24);
  SkyCore& b = Make(2, 24);
  EXPECT_EQ(t.engine.Get<platform::Sky>()->main(), &a);
  a.SetEnabled(false);
  // Disabling the first core hands the role to the next enabled one without waiting for a frame.
  EXPECT_EQ(t.engine.Get<platform::Sky>()->main(), &b);
  t.engine.RunFrames(10, 0.1f);
  EXPECT_FLOAT_EQ(a.timeline(), 1);  // a disabled core holds its clock
}

}  // namespace
}  // namespace mm
