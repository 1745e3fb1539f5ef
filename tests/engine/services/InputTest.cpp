/*
 * Checks how device input reaches the game: feeds are written between frames, and the engine's
 * tick turns them into what the game reads. Button edges and look movement change only with a
 * tick, while an axis reads its current feeds at once. Several feeders may drive one axis, each
 * known by a key, so one can let go without disturbing the others.
 */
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

// A device holds only the feed and the game only the read-out: both are the one service.
TEST_F(InputTest, DevicesFeedThroughTheFeedAndTheGameReadsThroughInput) {
  platform::InputFeed* feed = t.engine.Get<platform::InputFeed>();
  const platform::Input* game = t.engine.Get<platform::Input>();
  ASSERT_NE(feed, nullptr);
  ASSERT_EQ(feed, static_cast<platform::InputFeed*>(&input));
  // Only the addresses matter: they tell the two feeders apart, and the values are not used.
  int keyboard = 0, pedal = 0;
  feed->SetAxisFeed(&keyboard, platform::Axes::Throttle, 0.4f);
  feed->SetAxisFeed(&pedal, platform::Axes::Throttle, 1);
  feed->SetButton(platform::Buttons::Use, true);
  feed->AddLookDelta({2, -1});
  EXPECT_FALSE(game->GetButtonDown(platform::Buttons::Use));  // from the next frame
  t.engine.Tick(0.016f);
  EXPECT_FLOAT_EQ(game->GetAxis(platform::Axes::Throttle), 1);
  EXPECT_TRUE(game->GetButtonDown(platform::Buttons::Use));
  EXPECT_EQ(game->lookDelta(), (Vector2{2, -1}));
  feed->ClearFeeder(&pedal);  // the pedal let go: the keyboard's value stays
  EXPECT_FLOAT_EQ(game->GetAxis(platform::Axes::Throttle), 0.4f);

  feed->AddLookDelta({5, 5});
  // This drops the keyboard's axis value too, though that feeder was never cleared by itself.
  feed->ReleaseAll();  // focus lost: nothing held, nothing pending
  t.engine.Tick(0.016f);
  EXPECT_FLOAT_EQ(game->GetAxis(platform::Axes::Throttle), 0);
  EXPECT_FALSE(game->GetButton(platform::Buttons::Use));
  EXPECT_EQ(game->lookDelta(), Vector2{});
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
  // The release follows the same rule as the press: it shows after the tick, as one frame of
  // GetButtonUp.
  input.SetButton("Jump", false);
  t.engine.Tick(0.016f);
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_FALSE(input.GetButton("Jump"));
}

TEST_F(InputTest, PressAndReleaseBetweenFramesIsStillSeenOnce) {
  input.SetButton("Use", true);
  // The press must be remembered apart from the held state, or a tap shorter than a frame would be
  // lost. The next frame reports it as down though the button is no longer held.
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
  // Without the stick the value set by SetAxis counts again; it was kept all along, sign included.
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
  // Nothing was added since the last tick, so the sum starts again from zero.
  t.engine.Tick(0.016f);
  EXPECT_EQ(input.lookDelta(), Vector2{});
}

}  // namespace
}  // namespace mm
