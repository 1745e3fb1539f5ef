/*
 * Checks the animator service by ticking a test engine in fixed steps and reading back two things:
 * the state the machine stands in and the local height of one bone. The stock clips each hold that
 * bone at a height of their own, so the height tells which clip last wrote to the skeleton.
 * Parameters are set between ticks and act in the next one, which checks the transitions before it
 * moves clip time on. Pose and state can differ, as when the animator is disabled or far from the
 * cameras, and several tests rest on that difference.
 */
#include <gtest/gtest.h>

#include "engine/services/animation/AnimationService.h"
#include "engine/services/rendering/RenderingService.h"
#include "platform/Animation.h"
#include "platform/Rendering.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::AnimationClip;
using platform::Animator;
using platform::AnimatorController;
using platform::Condition;
using platform::ParameterType;
using platform::Transition;

// A clip that holds the head at height y (two keys, so sampling runs).
std::shared_ptr<AnimationClip> HoldClip(std::string name, float y, float length = 1,
                                        bool loop = true) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  // The path starts below the object that carries the animator and must match the names the
  // fixture creates. The first list holds position keys, the empty second one rotation keys.
  c->tracks.push_back({"Body/Head", {{0, {0, y, 0}}, {length, {0, y, 0}}}, {}});
  return c;
}

// The creature's machine: idle / walk / run by "Move", attack and dead by triggers.
std::shared_ptr<AnimatorController> CreatureController(float fade = 0) {
  auto c = std::make_shared<AnimatorController>();
  c->parameters = {{"Move", ParameterType::Float, 0, false},
                   {"Attack", ParameterType::Trigger, 0, false},
                   {"Dead", ParameterType::Trigger, 0, false},
                   {"Angry", ParameterType::Bool, 0, false}};
  // The heights 1, 2, 3, 4 and 0 all differ, so a new state needs a height of its own to be told
  // apart by the head.
  c->states = {{"Idle", HoldClip("idle", 1), 1},
               {"Walk", HoldClip("walk", 2), 1},
               {"Run", HoldClip("run", 3), 1},
               {"Attack", HoldClip("attack", 4, 0.5f, false), 1},
               {"Dead", HoldClip("dead", 0, 1, false), 1}};
  c->defaultState = "Idle";
  using M = Condition::Mode;
  // An empty source name stands for any state. Idle and Walk share the bound 0.75, Walk and Run
  // share 1.25, so Move at 1 rests in Walk, and Idle reaches Run only through Walk. The fade
  // applies to these four moves alone; Attack and Dead cut in at once, and Attack leaves by exit
  // time with no condition.
  c->transitions = {
      {"", "Dead", {{"Dead", M::If, 0}}, false, 1, 0, false},
      {"", "Attack", {{"Attack", M::If, 0}}, false, 1, 0, false},
      {"Idle", "Walk", {{"Move", M::Greater, 0.75f}}, false, 1, fade, false},
      {"Walk", "Idle", {{"Move", M::Less, 0.75f}}, false, 1, fade, false},
      {"Walk", "Run", {{"Move", M::Greater, 1.25f}}, false, 1, fade, false},
      {"Run", "Walk", {{"Move", M::Less, 1.25f}}, false, 1, fade, false},
      {"Attack", "Idle", {}, true, 1, 0, false},
  };
  return c;
}

class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() {
    InstallAnimation(t.engine);
    root = &t.engine.CreateObject("Rabbit");
    GameObject& body = t.engine.CreateObject("Body", &root->transform());
    head = &t.engine.CreateObject("Head", &body.transform());
  }
  // Adds a new component on each call, so a test calls it once. The controller is in place before
  // the first tick; fade is in seconds.
  Animator& Make(float fade = 0) {
    auto& a = root->AddComponent<Animator>();
    a.controller = CreatureController(fade);
    return a;
  }
  float HeadY() const { return head->transform().localPosition().y; }
  test::TestEngine t;
  GameObject* root = nullptr;
  GameObject* head = nullptr;
};

TEST_F(AnimationTest, FloatParameterWalksThroughTheStates) {
  Animator& a = Make();
  t.engine.Tick(0.02f);
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_FLOAT_EQ(HeadY(), 1);
  a.SetFloat("Move", 1.5f);
  EXPECT_FLOAT_EQ(a.GetFloat("Move"), 1.5f);
  t.engine.Tick(0.02f);  // one transition a frame
  EXPECT_EQ(a.currentState(), "Walk");
  EXPECT_FLOAT_EQ(HeadY(), 2);
  t.engine.Tick(0.02f);
  EXPECT_EQ(a.currentState(), "Run");
  EXPECT_FLOAT_EQ(HeadY(), 3);
  // 0.5 lies below both 1.25 and 0.75, so the two frames take one step each: Run to Walk, then
  // Walk to Idle.
  a.SetFloat("Move", 0.5f);
  t.engine.RunFrames(2, 0.02f);
  EXPECT_EQ(a.currentState(), "Idle");
}

TEST_F(AnimationTest, TriggerIsUsedUpAndExitTimeReturnsToIdle) {
  Animator& a = Make();
  a.SetTrigger("Attack");
  EXPECT_TRUE(a.IsTriggerSet("Attack"));
  // One tick takes the transition, uses up the trigger and already poses the new clip.
  t.engine.Tick(0.1f);
  EXPECT_EQ(a.currentState(), "Attack");
  EXPECT_FALSE(a.IsTriggerSet("Attack"));
  EXPECT_FLOAT_EQ(HeadY(), 4);
  t.engine.RunFrames(4, 0.1f);  // 0.5 s clip: not done before this frame's check
  EXPECT_EQ(a.currentState(), "Attack");
  // The entering frame counts too, so five frames bring the clip to 0.5 s, its end, but only after
  // that frame's transitions were checked. The exit therefore comes in a later frame.
  t.engine.RunFrames(2, 0.1f);
  EXPECT_EQ(a.currentState(), "Idle");
}

TEST_F(AnimationTest, DeadFromAnyStateIsNotReentered) {
  Animator& a = Make();
  a.SetFloat("Move", 1);
  t.engine.Tick(0.1f);
  a.SetTrigger("Dead");
  t.engine.Tick(0.1f);
  EXPECT_EQ(a.currentState(), "Dead");
  t.engine.RunFrames(3, 0.1f);
  // Four frames in Dead put the clip near 0.4 of its length. A restart by the second trigger would
  // drop the value to about 0.1, so the growth checked below proves there was none.
  const float nt = a.normalizedTime();
  a.SetTrigger("Dead");  // already dead: stays set, nothing restarts
  t.engine.Tick(0.1f);
  EXPECT_EQ(a.currentState(), "Dead");
  EXPECT_GT(a.normalizedTime(), nt);
  EXPECT_TRUE(a.IsTriggerSet("Dead"));
}

TEST_F(AnimationTest, DisabledAnimatorHoldsItsPose) {
  Animator& a = Make();
  a.SetFloat("Move", 1);
  t.engine.Tick(0.1f);
  ASSERT_EQ(a.currentState(), "Walk");
  // No clip holds the head at 2.5, so a single write by the animator would show.
  head->transform().SetLocalPosition({0, 2.5f, 0});  // a ragdoll takes over
  a.SetEnabled(false);
  a.SetTrigger("Dead");
  t.engine.RunFrames(5, 0.1f);
  EXPECT_EQ(a.currentState(), "Walk");
  EXPECT_FLOAT_EQ(HeadY(), 2.5f);
  EXPECT_TRUE(a.IsTriggerSet("Dead"));
  // The state was kept while disabled, and the trigger set meanwhile is still waiting, so the
  // first enabled tick takes it.
  a.SetEnabled(true);
  t.engine.Tick(0.1f);
  EXPECT_EQ(a.currentState(), "Dead");
}

TEST_F(AnimationTest, CrossFadeBlendsTheBones) {
  Animator& a = Make(0.2f);
  a.SetFloat("Move", 1);
  // 0.1 s of a 0.2 s fade gives a weight of 0.5, so the head is at 1 + 0.5 * (2 - 1) = 1.5. The
  // current state is the target from the first frame of the fade.
  t.engine.Tick(0.1f);
  EXPECT_EQ(a.currentState(), "Walk");
  EXPECT_TRUE(a.IsInTransition());
  EXPECT_NEAR(HeadY(), 1.5f, 1e-4);  // half-way from idle (1) to walk (2)
  t.engine.Tick(0.1f);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_NEAR(HeadY(), 2, 1e-4);
}

TEST_F(AnimationTest, UnknownParameterChangesNothingAndLogsOnce) {
  Animator& a = Make();
  a.SetFloat("Speed", 3);
  a.SetFloat("Speed", 4);
  a.SetTrigger("Move");  // wrong type
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0);
  EXPECT_FLOAT_EQ(a.GetFloat("Move"), 0);
  // One line for \"Speed\", though it was set twice, and one for the wrong type of \"Move\"; the
  // two reads above add none.
  ASSERT_EQ(t.logLines.size(), 2u);
  EXPECT_NE(t.logLines[0].find("\"Speed\""), std::string::npos);
}

TEST_F(AnimationTest, ClipKeysInterpolateAndLoop) {
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 1;
  clip->tracks.push_back(
      {"Body/Head", {{0, {0, 0, 0}}, {1, {0, 2, 0}}}, {{0, {0, 0, 0}}, {1, {0, 90, 0}}}});
  auto c = std::make_shared<AnimatorController>();
  // No default state is named, so the only state must be entered. The loop flag is not set either:
  // the wrap below rests on the clip's default.
  c->states = {{"Hop", clip, 1}};
  auto& a = root->AddComponent<Animator>();
  a.controller = c;
  t.engine.RunFrames(5, 0.05f);  // 0.25 s
  EXPECT_NEAR(HeadY(), 0.5f, 1e-4);
  EXPECT_NEAR(head->transform().localEulerAngles().y, 22.5f, 1e-2);
  t.engine.RunFrames(20, 0.05f);  // 1.25 s: wrapped to 0.25
  EXPECT_NEAR(HeadY(), 0.5f, 1e-3);
  // From 0.25, five frames at double speed add 5 * 0.05 * 2 = 0.5, so the clip is at 0.75 and the
  // head at 1.5.
  a.speed = 2;
  t.engine.RunFrames(5, 0.05f);  // +0.5 s of clip time
  EXPECT_NEAR(HeadY(), 1.5f, 1e-3);
}

TEST_F(AnimationTest, PausedGameHoldsTheAnimator) {
  Animator& a = Make();
  a.SetTrigger("Attack");
  t.engine.SetTimeScale(0);
  t.engine.RunFrames(10, 0.1f);
  EXPECT_EQ(a.currentState(), "Attack");  // transitions still run; time does not
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
}

}  // namespace
}  // namespace mm

namespace mm {
namespace {

// Far from every camera an animator's states go on but its bones wait; one camera near
// enough, or none at all, poses them.
TEST_F(AnimationTest, FarFromEveryCameraTheBonesWaitWhileTheStatesGoOn) {
  InstallRendering(t.engine);
  GameObject& eye = t.engine.CreateObject("Eye");
  eye.AddComponent<platform::Camera>();
  GameObject& mirror = t.engine.CreateObject("Mirror");
  mirror.AddComponent<platform::Camera>();
  mirror.transform().SetPosition({0, 0, 500});
  Animator& a = Make();
  a.cullDistance = 50;
  t.engine.Tick(0.1f);
  EXPECT_NEAR(HeadY(), 1, 1e-4);  // idle, in view

  // Both cameras are now beyond 50, at 80 and 500 from the rabbit. Two of the three frames take
  // the machine through Walk to Run, while the head keeps the idle height.
  eye.transform().SetPosition({0, 0, 80});
  a.SetFloat("Move", 2);
  t.engine.RunFrames(3, 0.1f);
  EXPECT_EQ(a.currentState(), "Run");
  EXPECT_NEAR(HeadY(), 1, 1e-4) << "the bones stay where they stood";

  mirror.transform().SetPosition({0, 0, -40});  // one camera near enough is enough
  t.engine.Tick(0.1f);
  EXPECT_NEAR(HeadY(), 3, 1e-4);

  mirror.transform().SetPosition({0, 0, 500});
  a.SetFloat("Move", 1);
  t.engine.Tick(0.1f);
  EXPECT_NEAR(HeadY(), 3, 1e-4);
  // The machine went back to Walk in the culled frame before, so the first posed frame shows 2,
  // not 3.
  a.cullDistance = 0;  // never culled
  t.engine.Tick(0.1f);
  EXPECT_NEAR(HeadY(), 2, 1e-4);

  a.cullDistance = 50;
  a.SetFloat("Move", 0);
  // One camera goes with its object and the other by its own switch; neither may count any more,
  // or the distance of 80 or 500 would still cull.
  eye.SetActive(false);
  mirror.GetComponent<platform::Camera>()->SetEnabled(false);
  t.engine.Tick(0.1f);
  EXPECT_NEAR(HeadY(), 1, 1e-4) << "without cameras nothing is culled";
}

}  // namespace
}  // namespace mm
