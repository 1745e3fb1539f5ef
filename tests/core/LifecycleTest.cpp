/*
 * Checks which component hooks the engine calls, and in what order, as objects are created,
 * toggled, ticked, destroyed and shut down. Probes append "label:hook" entries to one journal
 * shared by reference, so a single vector comparison covers both the set of calls and their order
 * across components. Many tests clear the journal after setup, leaving just the hooks caused by
 * the step under test. Frames are driven by hand through Tick and RunFrames, with step lengths
 * picked to make fixed steps fall due or not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Engine.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// Writes every hook it receives, tagged with its label, into a shared journal.
struct Probe : Component {
  Probe(std::vector<std::string>& j, std::string l) : journal(j), label(std::move(l)) {}
  // Held by reference, so the vector must outlive the probe, including the OnDestroy call during
  // engine teardown.
  std::vector<std::string>& journal;
  std::string label;
  void Log(const char* what) { journal.push_back(label + ":" + what); }
  // Engine hooks: each writes its name; called by the engine as Component.h documents.
  void OnCreate() override { Log("create"); }
  void OnEnable() override { Log("enable"); }
  void OnDisable() override { Log("disable"); }
  void Update() override { Log("update"); }
  void FixedUpdate() override { Log("fixed"); }
  void OnDestroy() override { Log("destroy"); }
  void OnApplicationQuit() override { Log("quit"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
  // Members are destroyed in reverse order of declaration, so t must stay below j.
  test::TestEngine t;
  Engine& e() { return t.engine; }
};

// Both hooks run inside AddComponent: no Tick is needed before the journal is read.
TEST_F(LifecycleTest, RuntimeComponentIsCreatedAtOnceOnAnActiveObject) {
  GameObject& o = e().CreateObject("o");
  o.AddComponent<Probe>(j, "a");
  EXPECT_EQ(j, (std::vector<std::string>{"a:create", "a:enable"}));
}

// Creation is put off while the object is inactive and happens once; the second activation adds
// only an enable.
TEST_F(LifecycleTest, InactiveObjectIsCreatedOnFirstActivationOnly) {
  GameObject& o = e().CreateObject("o");
  o.SetActive(false);
  o.AddComponent<Probe>(j, "a");
  EXPECT_TRUE(j.empty());
  o.SetActive(true);
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"a:create", "a:enable", "a:disable", "a:enable"}));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledAndDoesNotUpdate) {
  GameObject& o = e().CreateObject("o");
  o.SetActive(false);
  auto& p = o.AddComponent<Probe>(j, "a");
  // Switched off before the first activation, so the component is created without ever having been
  // enabled. Enabling it later runs OnEnable at once, without a frame in between.
  p.SetEnabled(false);
  o.SetActive(true);
  e().Tick(0.01f);
  EXPECT_EQ(j, (std::vector<std::string>{"a:create"}));
  p.SetEnabled(true);
  EXPECT_EQ(j.back(), "a:enable");
}

// Deactivating a parent leaves the child's own flag set but makes it inactive in the hierarchy.
// The child gets OnDisable immediately, and the 0.05 s tick then adds neither a fixed step nor an
// update.
TEST_F(LifecycleTest, ParentDeactivationStopsChildHooks) {
  GameObject& parent = e().CreateObject("p");
  GameObject& child = e().CreateObject("c", &parent.transform());
  child.AddComponent<Probe>(j, "c");
  j.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  e().Tick(0.05f);
  EXPECT_EQ(j, (std::vector<std::string>{"c:disable"}));
}

TEST_F(LifecycleTest, FrameOrderIsFixedStepsThenUpdateThenRoutinesThenDestruction) {
  GameObject& o = e().CreateObject("o");
  auto& p = o.AddComponent<Probe>(j, "a");
  // The journal is passed as a parameter because parameters are kept in the coroutine frame, while
  // captures live in the lambda object, which is gone once this statement ends. A capture used
  // after the co_await would dangle.
  p.StartRoutine([](std::vector<std::string>& jj) -> Routine {
    co_await NextFrame{};
    jj.push_back("routine");
  }(j));
  // A delay of zero still waits for the next frame, where the call lands after the routine.
  p.Invoke("later", 0.0f, [&] { j.push_back("invoke"); });
  j.clear();
  // Asked for before the tick, yet the object still gets its whole frame first.
  e().Destroy(&o);
  e().Tick(0.02f);  // exactly one fixed step
  EXPECT_EQ(j, (std::vector<std::string>{"a:fixed", "a:update", "routine", "invoke", "a:disable",
                                         "a:destroy"}));
}

// The teardown goes over the tree in two passes, parent before child in each: every OnDisable
// comes before the first OnDestroy. A hook can therefore still reach its relatives while being
// disabled. The zero-length tick gives one update and no fixed step.
TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrameAndTakesChildren) {
  GameObject& parent = e().CreateObject("p");
  GameObject& child = e().CreateObject("c", &parent.transform());
  parent.AddComponent<Probe>(j, "p");
  child.AddComponent<Probe>(j, "c");
  Ref<GameObject> rp(parent), rc(child);
  j.clear();
  e().Destroy(&parent);
  e().Destroy(&parent);  // twice is harmless
  EXPECT_TRUE(rp);       // still there until the frame ends
  e().Tick(0.0f);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_EQ(j, (std::vector<std::string>{"p:update", "c:update", "p:disable", "c:disable",
                                         "p:destroy", "c:destroy"}));
  EXPECT_EQ(e().objectCount(), 0u);
}

// Nine frames bring the clock to 0.9 of the 1.0 s delay. Fifty frames at time scale 0 add nothing,
// and two more reach 1.1. Using two rather than one keeps the result clear of rounding at exactly
// 1.0.
TEST_F(LifecycleTest, DelayedDestructionCountsScaledTime) {
  GameObject& o = e().CreateObject("o");
  Ref<GameObject> r(o);
  e().Destroy(&o, 1.0f);
  e().RunFrames(9, 0.1f);
  EXPECT_TRUE(r);
  e().SetTimeScale(0);
  e().RunFrames(50, 0.1f);
  EXPECT_TRUE(r);
  e().SetTimeScale(1);
  e().RunFrames(2, 0.1f);
  EXPECT_FALSE(r);
}

// Destroying one component leaves its object and siblings alone. The lookup returned by type then
// moves on to b, the next Probe on the object.
TEST_F(LifecycleTest, DestroyedComponentReadsMissingAndOthersStay) {
  GameObject& o = e().CreateObject("o");
  auto& a = o.AddComponent<Probe>(j, "a");
  auto& b = o.AddComponent<Probe>(j, "b");
  Ref<Probe> ra(a), rb(b);
  e().Destroy(&a);
  e().Tick(0.0f);
  EXPECT_FALSE(ra);
  EXPECT_TRUE(rb);
  EXPECT_EQ(o.GetComponent<Probe>(), &b);
}

TEST_F(LifecycleTest, QuitReachesEveryCreatedComponentThenTearsDown) {
  GameObject& o = e().CreateObject("o");
  auto& p = o.AddComponent<Probe>(j, "a");
  // A disabled component still hears the quit, but gets no OnDisable afterwards because it was
  // already disabled; the entry from this call is cleared below.
  p.SetEnabled(false);
  j.clear();
  e().Quit();
  EXPECT_EQ(j, (std::vector<std::string>{"a:quit", "a:destroy"}));
}

// A Quit button asks from inside its own click; the scene goes at the end of that frame,
// through the same hooks as Quit.
TEST_F(LifecycleTest, RequestedQuitRunsAtTheEndOfTheFrame) {
  GameObject& o = e().CreateObject("o");
  o.AddComponent<Probe>(j, "a");
  j.clear();
  // The request alone changes nothing visible; the next tick runs the frame's update first and
  // then the quit hooks. This probe is enabled, so OnDisable comes between quit and destroy.
  e().RequestQuit();
  EXPECT_FALSE(e().quitting());
  e().Tick(0.01f);
  EXPECT_TRUE(e().quitting());
  EXPECT_EQ(j, (std::vector<std::string>{"a:update", "a:quit", "a:disable", "a:destroy"}));
}

// At time scale 0 updates go on with a deltaTime of 0, while the unscaled delta keeps the real
// 0.1, so code that must move during a pause can use the latter.
TEST_F(LifecycleTest, NoFixedStepsWhilePaused) {
  GameObject& o = e().CreateObject("o");
  o.AddComponent<Probe>(j, "a");
  j.clear();
  e().SetTimeScale(0);
  e().RunFrames(3, 0.1f);
  EXPECT_EQ(j, (std::vector<std::string>{"a:update", "a:update", "a:update"}));
  EXPECT_EQ(e().time().deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(e().time().unscaledDeltaTime, 0.1f);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
  GameObject& o = e().CreateObject("o");
  o.AddComponent<Probe>(j, "a");
  j.clear();
  e().Tick(0.1f);  // five steps of 0.02
  // Counted rather than compared as a whole, since the journal also holds the frame's update.
  EXPECT_EQ(std::count(j.begin(), j.end(), "a:fixed"), 5);
}

TEST_F(LifecycleTest, UpdatesRunInObjectCreationOrderWhateverTheCreationTime) {
  GameObject& first = e().CreateObject("first");
  // Inactive while its probe is added, so "second" is created earlier even though "first" is the
  // older object.
  first.SetActive(false);
  first.AddComponent<Probe>(j, "first");
  GameObject& second = e().CreateObject("second");
  second.AddComponent<Probe>(j, "second");
  struct Quiet : Component {};  // no per-frame hooks: the engine stops visiting it
  second.AddComponent<Quiet>();
  first.SetActive(true);  // created after "second", still runs before it
  j.clear();
  e().RunFrames(2, 0.005f);  // no fixed step falls due
  EXPECT_EQ(j, (std::vector<std::string>{"first:update", "second:update", "first:update",
                                         "second:update"}));
}

// Lookups up and down both start at the object itself: leaf finds its own probe, while mid has
// none and climbs to root or descends to leaf.
TEST_F(LifecycleTest, LookupsFollowHierarchyAndActivity) {
  GameObject& root = e().CreateObject("root");
  GameObject& mid = e().CreateObject("mid", &root.transform());
  GameObject& leaf = e().CreateObject("leaf", &mid.transform());
  auto& atRoot = root.AddComponent<Probe>(j, "r");
  auto& atLeaf = leaf.AddComponent<Probe>(j, "l");
  EXPECT_EQ(leaf.GetComponentInParent<Probe>(), &atLeaf);
  EXPECT_EQ(mid.GetComponentInParent<Probe>(), &atRoot);
  EXPECT_EQ(mid.GetComponentInChildren<Probe>(), &atLeaf);
  // This takes leaf out of the active hierarchy too. Searches then skip its probe, giving 1
  // instead of 2, unless true is passed to include inactive objects. Find by name has no match for
  // leaf either.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(mid.GetComponentInChildren<Probe>(true), &atLeaf);
  EXPECT_EQ(e().FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(e().FindObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(e().FindFirstObjectOfType<Probe>(), &atRoot);
  EXPECT_EQ(e().Find("leaf"), nullptr);
  EXPECT_EQ(e().Find("root"), &root);
}

}  // namespace
}  // namespace mm
