// Pause and the two sky displays: the pause menu and the time scale, the fog tint by the
// time of day, and the clock label.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "engine/services/rendering/RenderingService.h"
#include "engine/services/sky/SkyService.h"
#include "frontend/NimbraFogSyncronizer.h"
#include "frontend/PauseGame.h"
#include "frontend/ShowTimeNimbra.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// The menu and the button that toggles it are separate objects, so a test can destroy the button
// while the menu lives on. The menu pointer stays null until Make runs.
class PauseGameTest : public ::testing::Test {
 protected:
  // Sets the menu's visibility first and assigns pauseMenu only after AddComponent returns, so
  // PauseGame cannot rely on the menu while it is being created.
  PauseGame& Make(bool menuShown) {
    menu = &te->CreateObject("Pause Menu");
    menu->SetActive(menuShown);
    auto& p = te->CreateObject("Pause Button").AddComponent<PauseGame>();
    p.pauseMenu = menu;
    return p;
  }
  test::TestEngine te;
  GameObject* menu = nullptr;
};

TEST_F(PauseGameTest, FirstTapWithTheMenuHiddenPausesAndTheSecondResumes) {
  PauseGame& p = Make(false);
  p.PauseGameOnOff();
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_EQ(te->timeScale(), 0.0f);
  // The step is 0.1 s but the scale is 0, so the frame's scaled time is 0.1 * 0 = 0.
  te->Tick(0.1f);
  EXPECT_EQ(te->deltaTime(), 0.0f);
  p.PauseGameOnOff();
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_EQ(te->timeScale(), 1.0f);
}

TEST_F(PauseGameTest, AMenuShownFromTheStartDoesNotFreezeTimeUntilTapped) {
  PauseGame& p = Make(true);
  te->Tick(0.1f);
  EXPECT_EQ(te->timeScale(), 1.0f);
  // The tap flips what the menu currently shows, so with a visible menu the first tap hides it and
  // time keeps running at 1.
  p.PauseGameOnOff();
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_EQ(te->timeScale(), 1.0f);
  p.PauseGameOnOff();
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_EQ(te->timeScale(), 0.0f);
}

// Going to the menu from the pause menu ends the game scene while time stands still; the
// next scene must not start frozen.
TEST_F(PauseGameTest, LeavingTheScenePausedLetsTimeRunAgain) {
  PauseGame& p = Make(false);
  p.PauseGameOnOff();
  ASSERT_EQ(te->timeScale(), 0.0f);
  // Destroy only marks the object; the frame after it carries out the removal, and with it the
  // return of the time scale to 1.
  te->Destroy(&p.gameObject());
  te->Tick(0.1f);
  EXPECT_EQ(te->timeScale(), 1.0f);
}

TEST_F(PauseGameTest, ScaledWaitsStandStillWhilePaused) {
  PauseGame& p = Make(false);
  int calls = 0;
  p.Invoke("Later", 0.5f, [&] { ++calls; });
  p.PauseGameOnOff();
  // Twenty frames of 0.1 s are 2 s of real time, four times the 0.5 s wait, yet none of it counts
  // at scale 0.
  te->RunFrames(20, 0.1f);
  EXPECT_EQ(calls, 0);
  p.PauseGameOnOff();
  // Six frames give 0.6 s of running time, one frame more than the wait needs, so rounding cannot
  // decide the result.
  te->RunFrames(6, 0.1f);
  EXPECT_EQ(calls, 1);
}

class SkyDisplayTest : public ::testing::Test {
 protected:
  SkyDisplayTest() : rendering(InstallRendering(te.engine)) {
    InstallSky(te.engine);
    sky = &te->CreateObject("Sky").AddComponent<platform::SkyCore>();
    // With its own progress off, the sky keeps the hour a test sets, and the frame that updates
    // the displays does not shift it.
    sky->progressTime = false;
    // A gradient whose red channel is the position, so every sample is easy to read.
    gradient.SetKeys({{0, Color(0, 0.1f, 0.2f, 1)}, {1, Color(1, 0.1f, 0.2f, 1)}});
  }
  // The frame between setting the hour and reading the colour is what lets the fog component copy
  // the new sample.
  Color FogAt(float hours) {
    sky->SetTimeline(hours);
    te->Tick(0.016f);
    return rendering.renderSettings().fogColor;
  }
  // Declared before rendering, whose initializer already uses the engine; members are built in
  // declaration order.
  test::TestEngine te;
  RenderingService& rendering;
  platform::SkyCore* sky = nullptr;
  Gradient gradient;
};

TEST_F(SkyDisplayTest, FogTakesTheGradientAtTheTimeOfDayOverTwentyFour) {
  auto& fog = te->CreateObject("Fog").AddComponent<NimbraFogSyncronizer>();
  fog.m_fogColorGradient = gradient;
  EXPECT_EQ(fog.m_nimbraCoreSystem.get(), sky);  // found when enabled
  struct Case {
    float hours, position;
  };
  // The position is hours / 24, so 6 gives 0.25. Hour 24 gives 1, the gradient's end, and does not
  // wrap to 0.
  for (Case c : {Case{0, 0}, Case{12, 0.5f}, Case{24, 1}, Case{6, 0.25f}}) {
    SCOPED_TRACE(c.hours);
    EXPECT_FLOAT_EQ(FogAt(c.hours).r, c.position);
    EXPECT_FLOAT_EQ(rendering.renderSettings().fogColor.g, 0.1f);
  }
}

TEST_F(SkyDisplayTest, FogFollowsWhilePausedAndStaysWithoutASky) {
  auto& fog = te->CreateObject("Fog").AddComponent<NimbraFogSyncronizer>();
  fog.m_fogColorGradient = gradient;
  te->SetTimeScale(0);
  EXPECT_FLOAT_EQ(FogAt(18).r, 0.75f);
  te->Destroy(&sky->gameObject());
  te->Tick(0.016f);
  // Written after the sky is gone: if the fog were still being set, the next frame would replace
  // this 0.3.
  rendering.renderSettings().fogColor = Color(0.3f, 0.3f, 0.3f, 1);
  te->Tick(0.016f);
  EXPECT_FLOAT_EQ(rendering.renderSettings().fogColor.r, 0.3f);
}

TEST_F(SkyDisplayTest, TheClockShowsHourAndMinuteWithTwoDigitsEach) {
  GameObject& o = te->CreateObject("Clock");
  auto& label = o.AddComponent<platform::Text>();
  auto& clock = o.AddComponent<ShowTimeNimbra>();
  clock.textTime = &label;
  clock.nimbraCore = sky;
  struct Case {
    float hours;
    const char* text;
  };
  // Here 24 wraps to "00:00", unlike the fog position. Fractions such as 5 / 60 are not exact in
  // float, so a product slightly below 5 must not show as minute 4.
  for (Case c : {Case{0, "00:00"}, Case{7 + 5 / 60.0f, "07:05"}, Case{18.5f, "18:30"},
                 Case{24, "00:00"}, Case{23 + 59 / 60.0f, "23:59"}}) {
    sky->SetTimeline(c.hours);
    te->Tick(0.016f);
    EXPECT_EQ(label.text, c.text) << c.hours;
  }
}

TEST_F(SkyDisplayTest, TheClockWithoutACoreLeavesTheLabel) {
  GameObject& o = te->CreateObject("Clock");
  auto& label = o.AddComponent<platform::Text>();
  label.text = "--:--";
  // nimbraCore stays unset although the fixture's sky exists, so the unchanged label also shows
  // that the clock does not look for a sky itself.
  o.AddComponent<ShowTimeNimbra>().textTime = &label;
  te->Tick(0.016f);
  EXPECT_EQ(label.text, "--:--");
}

}  // namespace
}  // namespace mm
