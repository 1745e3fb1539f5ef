/*
 * Checks tweens that animate a transform or a graphic, driven by frames of the test engine. A
 * TweenAnimation holds one tween made from TweenSettings; Restart and PlayBackwards set it going,
 * and the tween service moves it forward with each frame. Expected values come from elapsed time,
 * minus any start delay, divided by the duration and passed through the ease curve. The tests also
 * cover pausing, inactive or destroyed objects, and delayed calls, which run on real time instead
 * of game time.
 */
#include <gtest/gtest.h>

#include "engine/services/tween/TweenService.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Ease;
using platform::Tween;
using platform::TweenAnimation;
using platform::TweenProperty;
using platform::TweenSettings;

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() { InstallTween(t.engine); }

  // A door that swings from 0 to 90 degrees about y in 1 s after a 0.5 s start delay.
  TweenAnimation& MakeDoor(float delay = 0.5f) {
    GameObject& door = e().CreateObject("Door");
    auto& anim = door.AddComponent<TweenAnimation>();
    TweenSettings s;
    s.property = TweenProperty::LocalRotation;
    s.from = {0, 0, 0};
    s.to = {0, 90, 0};
    s.duration = 1;
    s.startDelay = delay;
    s.ease = Ease::Linear;
    anim.SetTween(s);
    return anim;
  }
  // Turn about y in degrees. The linear door moves 90 degrees in 1 s, so one 0.1 s frame is worth
  // 9 degrees and a tolerance of 0.5 catches a tween that is a single frame off.
  static float Yaw(const TweenAnimation& a) {
    return a.gameObject().transform().localEulerAngles().y;
  }
  Engine& e() { return t.engine; }
  test::TestEngine t;
};

TEST_F(TweenTest, RestartWaitsTheStartDelayThenMovesToTheEnd) {
  TweenAnimation& door = MakeDoor();
  // A pose other than the start, so that the jump back to 0 made by Restart can be seen.
  door.gameObject().transform().SetLocalEulerAngles({0, 40, 0});
  door.Restart();
  EXPECT_NEAR(Yaw(door), 0, 1e-3);  // jumps to the start at once
  EXPECT_TRUE(door.IsPlaying());
  e().RunFrames(4, 0.1f);  // 0.4 s: still in the delay
  EXPECT_NEAR(Yaw(door), 0, 1e-3);
  EXPECT_TRUE(door.IsPlaying());
  // 1.0 s in total minus the 0.5 s delay leaves half the duration, so 45 degrees.
  e().RunFrames(6, 0.1f);  // 0.5 s into the movement
  EXPECT_NEAR(Yaw(door), 45, 0.5);
  // 1.6 s in total is past the end at 1.5 s; the angle must stop at 90 instead of overshooting.
  e().RunFrames(6, 0.1f);
  EXPECT_NEAR(Yaw(door), 90, 1e-3);
  EXPECT_FALSE(door.IsPlaying());
}

TEST_F(TweenTest, SecondRestartStartsOverWithTheSameDelay) {
  TweenAnimation& door = MakeDoor();
  door.Restart();
  e().RunFrames(20, 0.1f);
  ASSERT_NEAR(Yaw(door), 90, 1e-3);
  door.Restart();
  EXPECT_NEAR(Yaw(door), 0, 1e-3);
  // Running the tween must not use up the configured delay, or the second opening would start
  // early.
  EXPECT_FLOAT_EQ(door.tween()->settings.startDelay, 0.5f);
  e().RunFrames(4, 0.1f);
  EXPECT_NEAR(Yaw(door), 0, 1e-3);
  // 0.7 s minus the 0.5 s delay is 0.2 s of movement, so 18 degrees.
  e().RunFrames(3, 0.1f);
  EXPECT_NEAR(Yaw(door), 18, 0.5);
}

TEST_F(TweenTest, PlayBackwardsFromMidWayReturnsToTheStartWithoutDelay) {
  TweenAnimation& door = MakeDoor();
  int rewinds = 0, completes = 0;
  // Both callbacks are set before Restart so that neither event can be missed. The tween turns
  // round before the far end, so only the rewind may fire, and only once.
  door.tween()->onRewind = [&] { ++rewinds; };
  door.tween()->onComplete = [&] { ++completes; };
  door.Restart();
  e().RunFrames(10, 0.1f);  // half-way open
  ASSERT_NEAR(Yaw(door), 45, 0.5);
  door.PlayBackwards();
  EXPECT_TRUE(door.IsPlaying());
  // 0.2 s backwards from the half-way point leaves 0.3 of the duration, so 27 degrees. Waiting out
  // the delay would have left it at 45.
  e().RunFrames(2, 0.1f);
  EXPECT_NEAR(Yaw(door), 27, 0.5);  // moving back at once, no start delay
  e().RunFrames(3, 0.1f);
  EXPECT_NEAR(Yaw(door), 0, 1e-3);
  EXPECT_FALSE(door.IsPlaying());
  EXPECT_EQ(rewinds, 1);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, PlayBackwardsAtTheStartDoesNotMove) {
  TweenAnimation& door = MakeDoor();
  // An angle that is not on the tween's path. If PlayBackwards applied the start value, it would
  // snap to 0 and the check below would fail.
  door.gameObject().transform().SetLocalEulerAngles({0, 10, 0});
  int rewinds = 0;
  door.tween()->onRewind = [&] { ++rewinds; };
  door.PlayBackwards();
  EXPECT_FALSE(door.IsPlaying());
  e().RunFrames(5, 0.1f);
  EXPECT_NEAR(Yaw(door), 10, 1e-3);  // never touched
  EXPECT_EQ(rewinds, 0);
}

TEST_F(TweenTest, PauseHoldsTheTweenWhileARealtimeCallStillRuns) {
  TweenAnimation& door = MakeDoor(0);
  door.Restart();
  e().RunFrames(3, 0.1f);
  const float held = Yaw(door);
  ASSERT_NEAR(held, 27, 0.5);
  e().SetTimeScale(0);
  bool fired = false;
  // Scheduled while the time scale is 0, so it can only fire if its 1 s is counted in real time.
  // It is checked at 0.9 s and 1.1 s, clear of rounding around 1 s.
  e().Get<platform::Tweens>()->DelayedCall(1, [&] { fired = true; });
  e().RunFrames(9, 0.1f);
  EXPECT_FALSE(fired);
  e().RunFrames(2, 0.1f);
  EXPECT_TRUE(fired);
  EXPECT_NEAR(Yaw(door), held, 1e-4);
  EXPECT_TRUE(door.IsPlaying());
  e().SetTimeScale(1);
  // The tween goes on from its 0.3 s, and one more second takes it past the end.
  e().RunFrames(10, 0.1f);
  EXPECT_NEAR(Yaw(door), 90, 1e-3);
}

TEST_F(TweenTest, DelayedCallIsDroppedWithItsOwnerAndCanBeCancelled) {
  auto* tweens = e().Get<platform::Tweens>();
  GameObject& o = e().CreateObject("Bed");
  int a = 0, b = 0;
  tweens->DelayedCall(
      0.5f, [&] { ++a; }, &o);
  // This call has no owner, so only its id can stop it. The one above ends when its owner object
  // is destroyed.
  int id = tweens->DelayedCall(0.5f, [&] { ++b; });
  tweens->Cancel(id);
  e().Destroy(&o);
  // Runs for 1 s, well past the 0.5 s at which either call would have fired.
  e().RunFrames(10, 0.1f);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

TEST_F(TweenTest, AnimationWithoutTweenDoesNothing) {
  GameObject& o = e().CreateObject("Bed");
  auto& anim = o.AddComponent<TweenAnimation>();
  EXPECT_FALSE(anim.hasTween());
  EXPECT_EQ(anim.tween(), nullptr);
  // Both calls must do nothing when no tween has been set, because tween() is null here.
  anim.Restart();
  anim.PlayBackwards();
  EXPECT_FALSE(anim.IsPlaying());
  e().RunFrames(3, 0.1f);
}

TEST_F(TweenTest, TweenOnAnInactiveObjectHoldsAndGoesOnWhenActiveAgain) {
  TweenAnimation& door = MakeDoor(0);
  door.Restart();
  e().RunFrames(2, 0.1f);
  door.gameObject().SetActive(false);
  // These 0.5 s must not count. The door stays at 0.2 s, or 18 degrees, and needs another 0.8 s
  // once it is active again.
  e().RunFrames(5, 0.1f);
  door.gameObject().SetActive(true);
  EXPECT_NEAR(Yaw(door), 18, 0.5);
  e().RunFrames(8, 0.1f);
  EXPECT_NEAR(Yaw(door), 90, 1e-3);
}

TEST_F(TweenTest, PositionAndScaleTweensMoveTheirTarget) {
  GameObject& holder = e().CreateObject("Holder");
  GameObject& target = e().CreateObject("Panel");
  auto& anim = holder.AddComponent<TweenAnimation>();
  TweenSettings s;
  s.property = TweenProperty::LocalScale;
  s.from = {1, 1, 1};
  s.to = {2, 2, 2};
  s.duration = 0.5f;
  s.ease = Ease::InQuad;
  // The animated object can differ from the one that holds the animation; the holder's own scale
  // has to stay at one.
  s.target = &target;
  anim.SetTween(s);
  anim.Restart();
  // 0.3 s of 0.5 s is 0.6, squared to 0.36 by the ease, so the scale is 1 + 0.36 = 1.36.
  e().RunFrames(3, 0.1f);  // fraction 0.6 -> eased 0.36
  EXPECT_NEAR(target.transform().localScale().x, 1.36f, 1e-3);
  EXPECT_EQ(holder.transform().localScale(), Vector3::one());

  auto& move = target.AddComponent<TweenAnimation>();
  // The settings are reused from the scale tween, so each value that must differ is set again
  // here.
  s.property = TweenProperty::LocalPosition;
  s.from = {0, 0, 0};
  s.to = {0, 0, 4};
  s.ease = Ease::Linear;
  s.duration = 0;  // jumps
  // Without a target the tween moves the object its animation sits on.
  s.target = nullptr;
  move.SetTween(s);
  // With a duration of 0 the end value is applied inside Restart, so no frame is needed and the
  // tween is not left playing.
  move.Restart();
  EXPECT_EQ(target.transform().localPosition(), Vector3(0, 0, 4));
  EXPECT_FALSE(move.IsPlaying());
}

TEST_F(TweenTest, PlayOnStartRestartsAtCreation) {
  Template tmpl{"Door", [](GameObject& root) {
                  auto& a = root.AddComponent<TweenAnimation>();
                  a.playOnStart = true;
                  TweenSettings s;
                  // The property and start value are left at their defaults, which move the local
                  // position from zero.
                  s.to = {0, 1, 0};
                  s.duration = 1;
                  s.ease = Ease::Linear;
                  a.SetTween(s);
                }};
  // Instantiate alone must start the tween, as Restart is not called here.
  GameObject& door = e().Instantiate(tmpl, Vector3::zero(), Quaternion::identity());
  EXPECT_TRUE(door.GetComponent<TweenAnimation>()->IsPlaying());
  e().RunFrames(5, 0.1f);
  EXPECT_NEAR(door.transform().localPosition().y, 0.5f, 1e-3);
}

TEST_F(TweenTest, RefToTweenGoesMissingWithItsAnimation) {
  TweenAnimation& door = MakeDoor();
  // A Ref can be tested after its tween is destroyed, where a plain pointer would dangle. One
  // frame runs before the check.
  Ref<Tween> ref = door.tween();
  ASSERT_TRUE(ref);
  e().Destroy(&door.gameObject());
  e().Tick(0.1f);
  EXPECT_FALSE(ref);
}

// Uses no fixture, because TweenTest would install the service before the animation exists.
TEST(TweenInstallTest, AnimationsEnabledBeforeTheServiceJoinIt) {
  test::TestEngine t;
  GameObject& o = t.engine.CreateObject("Door");
  auto& anim = o.AddComponent<TweenAnimation>();
  TweenSettings s;
  s.to = {1, 0, 0};
  s.duration = 0.5f;
  s.ease = Ease::Linear;
  anim.SetTween(s);
  anim.Restart();
  t.engine.Tick(0.1f);  // no service yet: nothing moves
  EXPECT_EQ(o.transform().localPosition().x, 0);
  TweenService& service = InstallTween(t.engine);
  // A second install returns the existing service instead of replacing it, so running tweens are
  // not lost.
  EXPECT_EQ(&InstallTween(t.engine), &service);
  // The animation started before the install has been picked up and counts as active.
  EXPECT_EQ(service.activeCount(), 1u);
  t.engine.RunFrames(5, 0.1f);
  EXPECT_NEAR(o.transform().localPosition().x, 1, 1e-4);
}

TEST(EaseTest, EveryCurveRunsFromZeroToOneAndRisesThroughTheMiddle) {
  // Steps through the enum by number, so its values must be consecutive from 0. A curve added
  // after InOutSine is not covered until this bound is moved.
  for (int i = 0; i <= static_cast<int>(Ease::InOutSine); ++i) {
    auto ease = static_cast<Ease>(i);
    SCOPED_TRACE(i);
    EXPECT_NEAR(platform::EaseValue(ease, 0), 0, 1e-6);
    EXPECT_NEAR(platform::EaseValue(ease, 1), 1, 1e-6);
    float prev = 0;
    for (int k = 1; k <= 10; ++k) {
      float v = platform::EaseValue(ease, k / 10.0f);
      // Equal neighbours are allowed; a curve only has to avoid falling.
      EXPECT_GE(v, prev);
      prev = v;
    }
  }
  // At the half-way point InQuad gives 0.5 * 0.5 = 0.25, and OutQuad mirrors it with 1 - 0.25 =
  // 0.75.
  EXPECT_FLOAT_EQ(platform::EaseValue(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(platform::EaseValue(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_NEAR(platform::EaseValue(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(platform::EaseValue(Ease::Linear, 2), 1);  // clamped
}

// A screen fade: a black panel's alpha goes up and comes back down; its colour and the
// object's transform are left alone.
TEST_F(TweenTest, AlphaTweenFadesAGraphicAndBack) {
  GameObject& fade = e().CreateObject("Fade");
  auto& image = fade.AddComponent<platform::Image>();
  image.color = Color(0.1f, 0.2f, 0.3f, 0);
  fade.transform().SetLocalPosition({3, 4, 5});
  auto& anim = fade.AddComponent<TweenAnimation>();
  TweenSettings s;
  s.property = TweenProperty::GraphicAlpha;
  // For an alpha tween only the x component is used, as the alpha value.
  s.from = {0, 0, 0};
  s.to = {1, 0, 0};
  s.duration = 1;
  s.ease = Ease::Linear;
  anim.SetTween(s);
  anim.Restart();
  e().RunFrames(5, 0.1f);
  EXPECT_NEAR(image.color.a, 0.5f, 1e-3);
  e().RunFrames(6, 0.1f);
  EXPECT_FLOAT_EQ(image.color.a, 1);
  EXPECT_FALSE(anim.IsPlaying());
  anim.PlayBackwards();
  // 1.1 s covers the whole 1 s way back, so the alpha ends at exactly 0.
  e().RunFrames(11, 0.1f);
  EXPECT_FLOAT_EQ(image.color.a, 0);
  EXPECT_FLOAT_EQ(image.color.r, 0.1f);
  EXPECT_FLOAT_EQ(image.color.b, 0.3f);
  EXPECT_EQ(fade.transform().localPosition(), (Vector3{3, 4, 5}));
  // Values beyond 0..1 are clamped; an object without a graphic is left alone.
  anim.tween()->settings.to = {3, 0, 0};
  // Jumps to the end without running a frame. The end value of 3 must be cut to 1.
  anim.tween()->Goto(1);
  EXPECT_FLOAT_EQ(image.color.a, 1);
  GameObject& bare = e().CreateObject("Bare");
  // This object has no graphic to fade. Were the value written to the position instead, x would
  // become 1.
  bare.AddComponent<TweenAnimation>().SetTween(s).Goto(1);
  EXPECT_EQ(bare.transform().localPosition(), Vector3::zero());
}

}  // namespace
}  // namespace mm
