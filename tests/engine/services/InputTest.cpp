#include <gtest/gtest.h>

#include "engine/services/input/InputService.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

class InputTest : public ::testing::Test {
 protected:
  InputTest() : input(InstallInput(t.engine)) {}
  test::TestEngine t;
  InputService& input;
};

TEST_F(InputTest, ReachedThroughThePlatformInterface) {
  EXPECT_EQ(t.engine.Get<platform::Input>(), &input);
  EXPECT_FLOAT_EQ(t.engine.Get<platform::Input>()->GetAxis("Horizontal"), 0);
}

TEST_F(InputTest, ButtonDownLastsExactlyTheFrameAfterThePress) {
  input.SetButton("Jump", true);
  EXPECT_FALSE(input.GetButtonDown("Jump"));  // not before the next frame
  t.engine.Tick(0.016f);
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(input.GetButton("Jump"));
  t.engine.Tick(0.016f);
  EXPECT_FALSE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(input.GetButton("Jump"));
  input.SetButton("Jump", false);
  t.engine.Tick(0.016f);
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_FALSE(input.GetButton("Jump"));
}

TEST_F(InputTest, PressAndReleaseBetweenFramesIsStillSeenOnce) {
  input.SetButton("Use", true);
  input.SetButton("Use", false);
  t.engine.Tick(0.016f);
  EXPECT_TRUE(input.GetButtonDown("Use"));
  EXPECT_FALSE(input.GetButton("Use"));
  t.engine.Tick(0.016f);
  EXPECT_FALSE(input.GetButtonDown("Use"));
}

TEST_F(InputTest, AxisReadsTheStrongestFeedClamped) {
  input.SetAxis("Horizontal", -0.2f);
  int stick = 0;
  input.SetAxisFeed(&stick, "Horizontal", 0.6f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.6f);
  input.ClearFeeder(&stick);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.2f);
  input.SetAxis("Vertical", 5);
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_FLOAT_EQ(input.GetAxis("Nobody"), 0);
}

TEST_F(InputTest, LookDeltaSumsUntilTheNextFrame) {
  input.AddLookDelta({1, 2});
  input.AddLookDelta({0.5f, -1});
  t.engine.Tick(0.016f);
  EXPECT_EQ(input.lookDelta(), (Vector2{1.5f, 1}));
  t.engine.Tick(0.016f);
  EXPECT_EQ(input.lookDelta(), Vector2{});
}

}  // namespace
}  // namespace mm
