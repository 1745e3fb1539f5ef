/*
 * Checks how the travelled distance is loaded, counted, rounded for display and saved. The tracker
 * loads the stored total when it goes live, adds speed times time while the engine runs, and
 * writes the total back every ten seconds and on quitting. The separate display reads the same key
 * once, at its creation, and doesn't follow the tracker. Driving tests add up the controller's
 * speed themselves, frame by frame, and compare sums, so they don't depend on how fast the car
 * happens to accelerate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "car/CarDistanceTracker.h"
#include "car/CarTestSupport.h"
#include "car/DistanceDisplay.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "engine/services/input/InputService.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Text;
using test::CarRig;
using test::CountingStore;

constexpr float kDt = 0.02f;

class OdometerTest : public ::testing::Test {
 protected:
  // Both references come from the engine in te, so te has to stay declared above them.
  OdometerTest() : store(test::InstallCountingStore(te.engine)), input(InstallInput(te.engine)) {
    platform::InstallPhysics(te.engine);
    test::MakeGround(te.engine);
  }

  // The label member points at the text of the tracker made last, so a loop that builds several
  // cars checks the current one. Call this before activation: the stored distance is written to
  // the label at that moment.
  CarDistanceTracker& MakeTracker(CarRig& rig) {
    auto& t = rig.Add<CarDistanceTracker>();
    label = &te->CreateObject("Odometer", &rig.car->transform()).AddComponent<Text>();
    t.distanceText = label;
    return t;
  }
  // Builds a new display on each call because an existing one wouldn't notice a changed store. The
  // text is returned by value and doesn't depend on the scene object.
  std::string Display() {
    GameObject& o = te->CreateObject("Display");
    o.SetActive(false);
    auto& d = o.AddComponent<DistanceDisplay>();
    d.distanceText = &te->CreateObject("DisplayLabel", &o.transform()).AddComponent<Text>();
    o.SetActive(true);
    return d.distanceText->text;
  }
  void Seconds(float s) { te->RunFrames(static_cast<int>(s / kDt + 0.5f), kDt); }

  test::TestEngine te;
  CountingStore& store;
  InputService& input;
  Text* label = nullptr;
};

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where ordinary rounding would give
// 3 and 4. A stored NaN is treated as zero by both labels.
TEST_F(OdometerTest, BothLabelsShowTheStoredDistanceRoundedHalfToEven) {
  EXPECT_EQ(Display(), "0KM");
  const struct {
    float stored;
    const char* text;
  } cases[] = {{2.5f, "2KM"},
               {3.5f, "4KM"},
               {0.5f, "0KM"},
               {2.6f, "3KM"},
               {2.4999f, "2KM"},
               {1234, "1234KM"},
               {std::numeric_limits<float>::quiet_NaN(), "0KM"}};
  for (const auto& c : cases) {
    store.SetFloat("PlayerDistance", c.stored);
    EXPECT_EQ(Display(), c.text) << c.stored;
    CarRig rig(te.engine, {0, 0.6f, 0});
    auto& t = MakeTracker(rig);
    rig.Activate();
    EXPECT_EQ(label->text, c.text) << c.stored;
    // Only the label is rounded; the total keeps its fraction, otherwise each load would lose or
    // gain up to half a kilometre.
    EXPECT_EQ(t.totalDistance(), std::isnan(c.stored) ? 0.0f : c.stored);
    // The next car starts at the same spot, so this one has to be gone first.
    te->DestroyImmediate(rig.car);
  }
}

TEST_F(OdometerTest, NoKeyStartsFromZero) {
  CarRig rig(te.engine);
  auto& t = MakeTracker(rig);
  rig.Activate();
  EXPECT_EQ(label->text, "0KM");
  EXPECT_EQ(t.totalDistance(), 0);
  EXPECT_EQ(t.carController.get(), rig.vc);
}

// Speed is in km/h, so dividing by 3600 and multiplying by the step gives kilometres: 36 km/h over
// 0.02 s adds 0.0002 km, or 20 cm. The sum is kept in double so that its own rounding stays below
// the tolerance.
TEST_F(OdometerTest, CountsSpeedOverTimeWhileTheEngineRunsAndNothingWhileItRolls) {
  store.SetFloat("PlayerDistance", 7);
  CarRig rig(te.engine);
  rig.vc->runEngineAtStart = true;
  rig.vc->canControl = true;
  auto& t = MakeTracker(rig);
  rig.Activate();
  input.SetAxis(platform::Axes::Throttle, 1);
  double expected = 7;
  for (int i = 0; i < 600; ++i) {
    te->Tick(kDt);
    expected += rig.vc->speed() / 3600.0f * kDt;
  }
  ASSERT_GT(rig.vc->speed(), 30);
  EXPECT_NEAR(t.totalDistance(), expected, 1e-6);
  EXPECT_GT(t.totalDistance(), 7.02f);

  // Engine off at speed: the car coasts on, the odometer stands still, and so does its timer.
  input.SetAxis(platform::Axes::Throttle, 0);
  rig.vc->StopEngine();
  const float timer = t.saveTimer();
  const float stopped = t.totalDistance();
  // A text the tracker wouldn't write itself: if it is still there after a second, the label
  // wasn't refreshed with an unchanged number either.
  label->text = "untouched";
  Seconds(1);
  // Proves that the car is still moving, so the unchanged total is due to the engine being off and
  // not to a standstill.
  EXPECT_GT(rig.vc->speed(), 5);
  EXPECT_EQ(t.totalDistance(), stopped);
  EXPECT_EQ(t.saveTimer(), timer);
  EXPECT_EQ(label->text, "untouched");
}

// Far into a trip a frame's few metres lie below a float's step at thousands of kilometres;
// the odometer must still count them rather than stall or round them up.
TEST_F(OdometerTest, KeepsCountingFarIntoTheTrip) {
  // Near 3000 neighbouring floats lie about 0.00024 apart and near 9000 about 0.00098. At 60 km/h
  // a frame of 1/120 s adds about 0.00014 km: a plain float sum would round that up to a full step
  // at 3000 and drop it entirely at 9000. The two starts cover both cases.
  for (float start : {3000.0f, 9000.0f}) {
    store.SetFloat("PlayerDistance", start);
    CarRig rig(te.engine, {0, 0.6f, 0});
    rig.vc->runEngineAtStart = true;
    rig.vc->canControl = true;
    auto& t = MakeTracker(rig);
    rig.Activate();
    input.SetAxis(platform::Axes::Throttle, 1);
    const float dt = 1.0f / 120;
    double driven = 0;
    for (int i = 0; i < 12 * 120; ++i) {
      te->Tick(dt);
      driven += rig.vc->speed() / 3600.0f * dt;
    }
    input.SetAxis(platform::Axes::Throttle, 0);
    ASSERT_GT(driven, 0.05) << start;
    EXPECT_NEAR(t.totalDistance() - start, driven, 0.002) << start;
    te->DestroyImmediate(rig.car);
  }
}

TEST_F(OdometerTest, AnIdlingEngineSavesEveryTenSecondsAndPauseHoldsTheTimer) {
  store.SetFloat("PlayerDistance", 3.25f);
  store.writes.clear();
  CarRig rig(te.engine);
  rig.vc->runEngineAtStart = true;
  auto& t = MakeTracker(rig);
  rig.Activate();
  // 79 steps of 0.125 s make 9.875 s, and the single step after the pause makes exactly 10. The
  // 500 paused frames in between would otherwise have caused several saves.
  te->RunFrames(79, 0.125f);
  EXPECT_TRUE(store.writes.empty());
  te->SetTimeScale(0);
  te->RunFrames(500, 0.125f);
  EXPECT_TRUE(store.writes.empty());
  te->SetTimeScale(1);
  te->RunFrames(1, 0.125f);
  ASSERT_EQ(store.WritesOf("PlayerDistance").size(), 1u);
  // The car settles on its springs: next to nothing is added while it idles.
  EXPECT_NEAR(store.WritesOf("PlayerDistance")[0], 3.25f, 1e-4);
  EXPECT_EQ(store.unsaved, 0);
  EXPECT_EQ(t.saveTimer(), 0);
  EXPECT_EQ(label->text, "3KM");
}

TEST_F(OdometerTest, AStoppedEngineNeverSavesPeriodically) {
  CarRig rig(te.engine);
  MakeTracker(rig);
  rig.Activate();
  // Thirty seconds cover three save intervals, but the timer only advances while the engine runs.
  te->RunFrames(300, 0.1f);
  EXPECT_TRUE(store.writes.empty());
}

TEST_F(OdometerTest, AFrameLongerThanTheIntervalSavesOnceAndResetsTheTimer) {
  CarRig rig(te.engine);
  rig.vc->runEngineAtStart = true;
  auto& t = MakeTracker(rig);
  rig.Activate();
  // A short frame first gets the engine running, because the long frame counts towards the save
  // only with a running engine.
  te->Tick(kDt);
  te->Tick(25);
  EXPECT_EQ(store.WritesOf("PlayerDistance").size(), 1u);
  EXPECT_EQ(t.saveTimer(), 0);
  // Another 9.875 s stay below the interval; had the timer kept the time beyond 10 s, a second
  // write would have come.
  te->RunFrames(79, 0.125f);
  EXPECT_EQ(store.WritesOf("PlayerDistance").size(), 1u);
}

// With the engine off the periodic timer stands still, so saving on quit must not depend on it.
TEST_F(OdometerTest, QuitSavesOnceWhateverTheEngineDoes) {
  store.SetFloat("PlayerDistance", 12);
  store.writes.clear();
  CarRig rig(te.engine);
  MakeTracker(rig);
  rig.Activate();
  te->Quit();
  EXPECT_EQ(store.WritesOf("PlayerDistance"), std::vector<float>{12});
  EXPECT_EQ(store.unsaved, 0);
}

// Without a controller there is no speed to add, so 4.5 must come back unchanged from loading to
// quitting. The label shows 4, the even neighbour.
TEST_F(OdometerTest, WithoutAControllerTheDistanceIsShownOnceAndStillSavedAtQuit) {
  store.SetFloat("PlayerDistance", 4.5f);
  store.writes.clear();
  GameObject& o = te->CreateObject("Dash");
  o.SetActive(false);
  auto& t = o.AddComponent<CarDistanceTracker>();
  Text& text = te->CreateObject("Label", &o.transform()).AddComponent<Text>();
  t.distanceText = &text;
  o.SetActive(true);
  EXPECT_EQ(text.text, "4KM");
  Seconds(20);
  EXPECT_EQ(t.totalDistance(), 4.5f);
  EXPECT_TRUE(store.writes.empty());
  te->Quit();
  EXPECT_EQ(store.WritesOf("PlayerDistance"), std::vector<float>{4.5f});
}

// The tracker's own car has a controller too. The one assigned before activation must win, so the
// automatic search may only fill an empty reference.
TEST_F(OdometerTest, AControllerSetInTheSceneIsKept) {
  CarRig other(te.engine, {10, 0.6f, 0});
  other.Activate();
  CarRig rig(te.engine);
  auto& t = MakeTracker(rig);
  t.carController = other.vc;
  rig.Activate();
  EXPECT_EQ(t.carController.get(), other.vc);
}

TEST_F(OdometerTest, TheDisplayKeepsTheValueStoredAtItsCreation) {
  store.SetFloat("PlayerDistance", 1);
  CarRig rig(te.engine);
  rig.vc->runEngineAtStart = true;
  rig.vc->canControl = true;
  auto& t = MakeTracker(rig);
  rig.Activate();
  GameObject& o = te->CreateObject("Display");
  o.SetActive(false);
  auto& d = o.AddComponent<DistanceDisplay>();
  d.distanceText = &te->CreateObject("DisplayLabel", &o.transform()).AddComponent<Text>();
  o.SetActive(true);
  input.SetAxis(platform::Axes::Throttle, 1);
  // In 40 s the tracker passes several periodic saves, so the stored value has moved on as well; a
  // display that read the store again would no longer show 1.
  Seconds(40);
  ASSERT_GT(t.totalDistance(), 1.5f);
  EXPECT_NE(label->text, "1KM");
  EXPECT_EQ(d.distanceText->text, "1KM");
}

}  // namespace
}  // namespace mm
