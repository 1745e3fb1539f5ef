/*
 * Checks coroutine routines and delayed calls: when they resume, which clock they follow and what
 * ends them. A routine is started on a host component, runs to its first co_await at once and is
 * then carried on by the engine's frames. Progress shows up as journal entries or flags, so each
 * test counts frames and looks at what has been written so far. Stopping a routine, or destroying
 * its object, must leave later entries unwritten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Engine.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

struct Host : Component {};

class RoutineTest : public ::testing::Test {
 protected:
  test::TestEngine t;
  Engine& e() { return t.engine; }
  // Makes the host on first use and then returns the same one. The pointer is kept for the whole
  // test, so host() may be called only while that object is alive.
  Host& host() {
    if (!h_) h_ = &e().CreateObject("host").AddComponent<Host>();
    return *h_;
  }
  Host* h_ = nullptr;
  std::vector<std::string> j;
};

// The journal is a reference inside the coroutine frame and must remain valid for as long as the
// routine can resume.
Routine Steps(std::vector<std::string>& j) {
  j.push_back("a");
  co_await NextFrame{};
  j.push_back("b");
  co_await WaitForSeconds{0.5f};
  j.push_back("c");
}

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOneFrameThenScaledSeconds) {
  host().StartRoutine(Steps(j));
  EXPECT_EQ(j, (std::vector<std::string>{"a"}));
  e().Tick(0.1f);
  EXPECT_EQ(j.back(), "b");
  // The 0.5 s wait began in the frame that wrote "b". Four frames make 0.4, so nothing is added;
  // the fifth completes it.
  e().RunFrames(4, 0.1f);
  EXPECT_EQ(j.size(), 2u);
  e().Tick(0.1f);
  EXPECT_EQ(j.back(), "c");
}

TEST_F(RoutineTest, ScaledWaitsStandStillWhilePausedButRealtimeWaitsGoOn) {
  bool scaledDone = false, realDone = false;
  host().StartRoutine([](bool& d) -> Routine {
    co_await WaitForSeconds{0.3f};
    d = true;
  }(scaledDone));
  host().StartRoutine([](bool& d) -> Routine {
    co_await WaitForSecondsRealtime{0.3f};
    d = true;
  }(realDone));
  // Ten paused frames are 1.0 s of real time, well over the realtime wait of 0.3, but add nothing
  // to the scaled one. That still needs its full three frames afterwards.
  e().SetTimeScale(0);
  e().RunFrames(10, 0.1f);
  EXPECT_FALSE(scaledDone);
  EXPECT_TRUE(realDone);
  e().SetTimeScale(1);
  e().RunFrames(3, 0.1f);
  EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, StopEndsTheRoutineWhereverItStands) {
  auto h = host().StartRoutine(Steps(j));
  e().Tick(0.1f);
  // Stopped in the middle of the 0.5 s wait. The 2 s that follow would be ample for "c" if the
  // routine were still alive.
  h.Stop();
  e().RunFrames(20, 0.1f);
  EXPECT_EQ(j, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(h.done());
  h.Stop();  // harmless twice
}

Routine Inner(std::vector<std::string>& j) {
  j.push_back("inner-start");
  co_await WaitForSeconds{0.2f};
  j.push_back("inner-end");
}

Routine Outer(std::vector<std::string>& j) {
  j.push_back("outer-start");
  // The nested routine starts within the same step, so "inner-start" is written before
  // StartRoutine returns. The outer one stays suspended here until Inner ends.
  co_await Inner(j);
  j.push_back("outer-end");
}

TEST_F(RoutineTest, AwaitingANestedRoutineResumesWhenItEnds) {
  host().StartRoutine(Outer(j));
  EXPECT_EQ(j, (std::vector<std::string>{"outer-start", "inner-start"}));
  e().RunFrames(3, 0.1f);
  EXPECT_EQ(j, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineStopsTheNestedOne) {
  auto h = host().StartRoutine(Outer(j));
  h.Stop();
  e().RunFrames(5, 0.1f);
  EXPECT_EQ(j, (std::vector<std::string>{"outer-start", "inner-start"}));
  // A count of zero shows that the nested routine was removed as well, not just left without a
  // listener.
  EXPECT_EQ(e().routines().count(), 0u);
}

// Waiting on a handle differs from nesting: Inner was started on its own, and the second routine
// merely resumes after it has ended.
TEST_F(RoutineTest, AwaitingAnotherRoutinesHandle) {
  auto first = host().StartRoutine(Inner(j));
  host().StartRoutine([](RoutineHandle other, std::vector<std::string>& jj) -> Routine {
    co_await other;
    jj.push_back("after");
  }(first, j));
  e().RunFrames(3, 0.1f);
  EXPECT_EQ(j.back(), "after");
}

TEST_F(RoutineTest, RoutineEndsWhenItsObjectIsDestroyed) {
  auto h = host().StartRoutine(Steps(j));
  e().Destroy(&host().gameObject());
  e().Tick(0.1f);  // routines run before the end-of-frame destruction
  EXPECT_EQ(j, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(h.done());
  // One more second, twice what the pending wait needed, and "c" still does not come.
  e().RunFrames(10, 0.1f);
  EXPECT_EQ(j.size(), 2u);
}

TEST_F(RoutineTest, RoutineIsHeldWhileItsObjectIsInactive) {
  host().StartRoutine(Steps(j));
  e().Tick(0.1f);  // "b", now waiting 0.5 s
  host().gameObject().SetActive(false);
  // Two seconds pass while inactive, four times the wait, without resuming. Reactivation lets the
  // routine go on, and "c" must arrive within five frames.
  e().RunFrames(20, 0.1f);
  EXPECT_EQ(j.size(), 2u);
  host().gameObject().SetActive(true);
  e().RunFrames(5, 0.1f);
  EXPECT_EQ(j.back(), "c");
}

TEST_F(RoutineTest, DelayedCallsRunOnceAndCanBeCancelledByName) {
  int a = 0, b = 0;
  host().Invoke("A", 0.25f, [&] { ++a; });
  host().Invoke("B", 0.25f, [&] { ++b; });
  EXPECT_TRUE(host().IsInvoking("A"));
  host().CancelInvoke("B");
  host().CancelInvoke("missing");  // nothing pending by that name: nothing happens
  // At 0.2 s the 0.25 s call is not due; the five further frames run it and also show that it does
  // not repeat.
  e().RunFrames(2, 0.1f);
  EXPECT_EQ(a, 0);
  e().RunFrames(5, 0.1f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(host().IsInvoking("A"));
}

TEST_F(RoutineTest, DelayedCallOfADestroyedComponentDoesNotRun) {
  int n = 0;
  host().Invoke("A", 0.3f, [&] { ++n; });
  // The object goes at the end of the first frame, at 0.1 s, before the call falls due at 0.3.
  e().Destroy(&host().gameObject());
  e().RunFrames(5, 0.1f);
  EXPECT_EQ(n, 0);
}

TEST_F(RoutineTest, ScaledDelayedCallWaitsWhilePausedRealtimeCallDoesNot) {
  int scaled = 0, real = 0;
  host().Invoke("A", 0.2f, [&] { ++scaled; });
  // Takes the host as its owner, like Invoke, but counts unscaled time, so it runs at 0.2 s
  // although the scaled clock stands still.
  e().CallAfterRealtime(
      0.2f, [&] { ++real; }, &host());
  e().SetTimeScale(0);
  e().RunFrames(5, 0.1f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
}

}  // namespace
}  // namespace mm
