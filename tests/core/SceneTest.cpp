/*
 * Checks loading by registered name, both immediate and spread over frames, and what a scene
 * change does to the old scene's objects and delayed calls. Scenes are registered as build
 * functions in SetUp; an asynchronous load works through their steps as the engine ticks and
 * reports progress. Activation can be held back, in which case the old scene stays active until
 * the flag is released and another frame runs. Static counters tell how many components were
 * created and destroyed along the way.
 */
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

struct Counter : Component {
  // Static because the totals must survive the components themselves, which vanish with their
  // scene.
  static inline int created = 0;
  static inline int destroyed = 0;
  // Engine hooks: count creations and destructions across scene changes.
  void OnCreate() override { ++created; }
  void OnDestroy() override { ++destroyed; }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters live as long as the process, so without this reset one test's counts would leak
    // into the next.
    Counter::created = Counter::destroyed = 0;
    e().scenes().Register("Boot",
                          [](SceneBuild& b) { b.CreateObject("boot").AddComponent<Counter>(); });
    // Five build steps, one object each.
    e().scenes().Register("Big", [](SceneBuild& b) {
      // Each step copies i, as it may run after the loop has moved on, but refers to b, which must
      // therefore live until the last step has run.
      for (int i = 0; i < 5; ++i)
        b.Step([&b, i] { b.CreateObject("obj" + std::to_string(i)).AddComponent<Counter>(); });
    });
  }
  test::TestEngine t;
  Engine& e() { return t.engine; }
};

TEST_F(SceneTest, ImmediateLoadCreatesItsObjects) {
  ASSERT_TRUE(e().scenes().LoadSceneImmediate("Boot"));
  EXPECT_EQ(e().scenes().activeScene().name(), "Boot");
  EXPECT_EQ(Counter::created, 1);
  // An unknown name is reported through the return value: false here, a null handle from the
  // asynchronous call.
  EXPECT_FALSE(e().scenes().LoadSceneImmediate("Nope"));
  EXPECT_EQ(e().scenes().LoadSceneAsync("Nope"), nullptr);
}

TEST_F(SceneTest, AsyncLoadProgressesOverFramesAndReplacesTheOldScene) {
  e().scenes().LoadSceneImmediate("Boot");
  auto load = e().scenes().LoadSceneAsync("Big");
  ASSERT_TRUE(load);
  EXPECT_EQ(load->progress(), 0.0f);
  float last = 0;
  int frames = 0;
  // The limit of 100 keeps a load that never finishes from hanging the test.
  while (!load->isDone() && frames < 100) {
    e().Tick(0.016f);
    EXPECT_GE(load->progress(), last);
    last = load->progress();
    ++frames;
  }
  // One build step per frame, with activation in the same frame as the fifth. The created total of
  // 6 is one boot object plus five new ones.
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(e().scenes().activeScene().name(), "Big");
  EXPECT_EQ(Counter::destroyed, 1);  // the boot object went with its scene
  EXPECT_EQ(Counter::created, 6);
  EXPECT_EQ(e().Find("boot"), nullptr);
  EXPECT_NE(e().Find("obj4"), nullptr);
}

TEST_F(SceneTest, HeldActivationStopsAtNinetyPercentUntilAllowed) {
  e().scenes().LoadSceneImmediate("Boot");
  auto load = e().scenes().LoadSceneAsync("Big");
  load->allowSceneActivation = false;
  // More frames than the five steps need, so the load is waiting on the flag and not on work.
  e().RunFrames(20, 0.016f);
  // Both forms matter: 0.9f is slightly below the double 0.9, so a progress of exactly 0.9f would
  // pass the float check and fail this one.
  EXPECT_GE(load->progress(), 0.9);
  EXPECT_GE(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(Counter::created, 1);  // nothing of the new scene is created while held
  EXPECT_EQ(e().scenes().activeScene().name(), "Boot");
  load->allowSceneActivation = true;
  e().Tick(0.016f);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(e().scenes().activeScene().name(), "Big");
}

// A loading screen waits for "0.9 or more"; 0.9f * k / n lands just under 0.9 for some
// step counts, so every count is tried, compared without a tolerance.
TEST_F(SceneTest, AHeldLoadReadsAtLeastNinetyPercentForEveryStepCount) {
  for (int steps = 0; steps <= 40; ++steps) {
    SCOPED_TRACE(steps);
    // A fresh engine for each count keeps one load from affecting the next.
    test::TestEngine te;
    te->scenes().Register("S", [steps](SceneBuild& b) {
      for (int i = 0; i < steps; ++i) b.Step([] {});
    });
    auto load = te->scenes().LoadSceneAsync("S");
    ASSERT_TRUE(load);
    load->allowSceneActivation = false;
    // With three steps there are three readings below 0.9, one before each tick, and the next
    // reading is ready. With zero steps the loop is skipped and the load must read ready before
    // any tick.
    for (int k = 0; k < steps; ++k) {
      // Not ready yet: below 0.9 whichever way the caller writes it.
      EXPECT_LT(load->progress(), 0.9f);
      te->Tick(0.016f);
    }
    EXPECT_GE(load->progress(), 0.9f);
    EXPECT_GE(load->progress(), 0.9);
    EXPECT_LT(load->progress(), 1.0f);
    // Extra frames neither finish a held load nor let its progress slip back.
    te->RunFrames(3, 0.016f);
    EXPECT_GE(load->progress(), 0.9);
    EXPECT_FALSE(load->isDone());
    load->allowSceneActivation = true;
    te->Tick(0.016f);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(load->progress(), 1.0f);
  }
}

TEST_F(SceneTest, SceneChangeDropsDelayedCallsOfTheOldScene) {
  e().scenes().LoadSceneImmediate("Boot");
  int calls = 0;
  e().Find("boot")->GetComponent<Counter>()->Invoke("X", 1.0f, [&] { ++calls; });
  e().scenes().LoadSceneAsync("Big");
  // Forty frames are 2 s, twice the delay, while the five-step load is over after about 0.25 s,
  // long before the call would be due.
  e().RunFrames(40, 0.05f);
  EXPECT_EQ(calls, 0);
}

TEST_F(SceneTest, ObjectsCreatedAtRunTimeGoToTheActiveScene) {
  e().scenes().LoadSceneImmediate("Boot");
  GameObject& o = e().CreateObject("late");
  EXPECT_EQ(o.scene(), &e().scenes().activeScene());
}

}  // namespace
}  // namespace mm
