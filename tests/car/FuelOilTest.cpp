/*
 * Follows the fuel and oil levels from the float store into the car, onto the gauges and back into
 * the store. The fuel level lives in the car controller and the oil level in the oil component, so
 * tests set them in different places. Stored values and initial levels must be in place before
 * activation, because that is when loading happens; the frames that follow drain the oil, redraw
 * the gauges and run the save timers. The counting store records the writes and how many are not
 * yet saved, which lets a test check when, how often and with what value a level was stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "car/CarTestSupport.h"
#include "car/FuelSystems.h"
#include "car/OilSystems.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "platform/Physics.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Graphic;
using platform::Image;
using test::CarRig;
using test::CountingStore;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Local x angle in degrees in -180..180.
float PitchOf(const Transform& t) {
  // A reading of 310 comes back as -50, so the needle's sweep can be compared as one range from 50
  // down to -50.
  float x = t.localEulerAngles().x;
  return x > 180 ? x - 360 : x;
}

class GaugeTest : public ::testing::Test {
 protected:
  // The store is installed before a test adds a fuel or oil component, since those read it when
  // they go live. The reference relies on te being declared, and so constructed, ahead of it.
  GaugeTest() : store(test::InstallCountingStore(te.engine)) {
    platform::InstallPhysics(te.engine);
    test::MakeGround(te.engine);
  }

  // A gauge's three pieces, children of the car.
  struct Pieces {
    // Shows level divided by capacity without clamping, so it may exceed 1.
    Image* fill;
    // Red below 20 % and white from exactly 20 % upwards.
    Image* lamp;
    // Turned about x only, from 50 when empty to -50 when full.
    Transform* needle;
  };
  Pieces MakePieces(CarRig& rig, const char* prefix) {
    Transform& root = rig.car->transform();
    Pieces p;
    p.fill = &te->CreateObject(std::string(prefix) + "Fill", &root).AddComponent<Image>();
    p.lamp = &te->CreateObject(std::string(prefix) + "Lamp", &root).AddComponent<Image>();
    p.needle = &te->CreateObject(std::string(prefix) + "Needle", &root).transform();
    // The y and z angles are non-zero so that a gauge which overwrote them would be noticed; the x
    // angle is replaced by the first drawn frame.
    p.needle->SetLocalEulerAngles({10, 30, 20});
    return p;
  }

  // With a null pointer the gauge references stay unset, which is how tests get a system without a
  // display. Call it before the rig is activated, so that the pieces are wired when the component
  // starts.
  FuelSystems& MakeFuel(CarRig& rig, Pieces* pieces = nullptr) {
    auto& fuel = rig.Add<FuelSystems>();
    if (pieces) {
      *pieces = MakePieces(rig, "Fuel");
      fuel.fuelImage = pieces->fill;
      fuel.fuelIndicator = pieces->lamp;
      fuel.fuelNeedle = pieces->needle;
    }
    return fuel;
  }
  OilSystems& MakeOil(CarRig& rig, Pieces* pieces = nullptr) {
    auto& oil = rig.Add<OilSystems>();
    if (pieces) {
      *pieces = MakePieces(rig, "Oil");
      oil.oilImage = pieces->fill;
      oil.oilIndicator = pieces->lamp;
      oil.oilNeedle = pieces->needle;
    }
    return oil;
  }

  void Frames(int n, float dt = 0.02f) { te->RunFrames(n, dt); }

  test::TestEngine te;
  CountingStore& store;
};

TEST_F(GaugeTest, FuelGaugeShowsTheTankRatio) {
  struct Case {
    float level;  // of 60 litres
    float fill;
    Color lamp;
    float needle;
  };
  // The needle column follows 50 - 100 * ratio: 12 of 60 litres is 0.2 and gives 30, and 15 of 60
  // is 0.25 and gives 25. For 90 litres the ratio of 1.5 is clamped to 1 for the needle, giving
  // -50, while the fill keeps 1.5.
  const Case cases[] = {
      {12, 0.2f, Color::white(), 30},    // exactly 20 %: still the normal colour
      {11.4f, 0.19f, Color::red(), 31},  // just below
      {0, 0, Color::red(), 50},          // empty
      {30, 0.5f, Color::white(), 0},     // half
      {15, 0.25f, Color::white(), 25},   // a quarter
      {60, 1, Color::white(), -50},      // full
      {90, 1.5f, Color::white(), -50},   // a stored level above the tank's capacity
  };
  CarRig rig(te.engine);
  rig.vc->fuelTankCapacity = 60;
  Pieces p{};
  auto& fuel = MakeFuel(rig, &p);
  rig.Activate();
  ASSERT_EQ(fuel.carController(), rig.vc);
  // One car serves the whole table: the level is written straight into the controller and a single
  // frame has to bring it to the gauge.
  for (const auto& c : cases) {
    rig.vc->fuelLevel = c.level;
    Frames(1);
    EXPECT_NEAR(p.fill->fillAmount, c.fill, 1e-5) << c.level;
    EXPECT_EQ(p.lamp->color, c.lamp) << c.level;
    EXPECT_NEAR(PitchOf(*p.needle), c.needle, 1e-3) << c.level;
    Vector3 e = p.needle->localEulerAngles();
    EXPECT_NEAR(e.y, 30, 1e-3) << c.level;  // only the x angle moves
    EXPECT_NEAR(e.z, 20, 1e-3) << c.level;
  }
}

// The drain is 0.05 per second, so 10 s take the level from 1 to 0.5 and 20 s bring it to zero but
// for rounding. The third block of 500 frames would go below zero, hence the exact comparison with
// 0 there.
TEST_F(GaugeTest, OilDrainsOnlyWhileTheEngineRunsAndStopsAtZero) {
  CarRig rig(te.engine);
  rig.vc->runEngineAtStart = true;
  Pieces p{};
  auto& oil = MakeOil(rig, &p);
  oil.currentOilLevel = 1;
  rig.Activate();
  Frames(1);
  ASSERT_TRUE(rig.vc->engineRunning());
  Frames(499);  // 10 s in all
  EXPECT_NEAR(oil.currentOilLevel, 0.5f, 1e-3);
  Frames(500);
  EXPECT_NEAR(oil.currentOilLevel, 0, 1e-4);
  Frames(500);
  EXPECT_EQ(oil.currentOilLevel, 0);
  EXPECT_EQ(oil.GetOilLevel(), 0);
  EXPECT_TRUE(rig.vc->engineRunning());  // an empty sump stops nothing
  EXPECT_EQ(p.lamp->color, Color::red());
  EXPECT_NEAR(PitchOf(*p.needle), 50, 1e-3);
  rig.vc->StopEngine();
  // Two more seconds of draining would leave 39.9, so an exact 40 shows that the drain follows the
  // engine. Of a maximum of 100 that is a fill of 0.4.
  oil.currentOilLevel = 40;
  Frames(100);
  EXPECT_EQ(oil.currentOilLevel, 40);
  EXPECT_NEAR(p.fill->fillAmount, 0.4f, 1e-6);
}

// Loading takes 80 litres for a tank of 60 and 120 oil of at most 100 as they are. The limit on
// oil belongs to the drain step, so it has no effect until the engine runs; until then the fill
// shows 1.2 and only the needle is held at its end.
TEST_F(GaugeTest, StoredLevelsAreAppliedUnclampedAndOilOutOfRangeWaitsForTheEngine) {
  store.SetFloat("CurrentFuel", 80);
  store.SetFloat("CurrentOil", 120);
  CarRig rig(te.engine);
  rig.vc->fuelTankCapacity = 60;
  Pieces p{};
  MakeFuel(rig);
  auto& oil = MakeOil(rig, &p);
  rig.Activate();
  EXPECT_EQ(rig.vc->fuelLevel, 80);
  EXPECT_EQ(oil.currentOilLevel, 120);
  Frames(50);
  EXPECT_EQ(oil.currentOilLevel, 120);  // engine stopped: neither drained nor clamped
  EXPECT_NEAR(PitchOf(*p.needle), -50, 1e-3);
  EXPECT_NEAR(p.fill->fillAmount, 1.2f, 1e-6);
  rig.vc->StartEngine();
  // Two seconds drain at most about 0.1, so a clamped level stays close to 100, while one that was
  // never clamped would still be near 119.9.
  Frames(100);
  ASSERT_TRUE(rig.vc->engineRunning());
  // The first drain step clamped it to the maximum; the drain goes on from there.
  EXPECT_LE(oil.currentOilLevel, 100);
  EXPECT_GT(oil.currentOilLevel, 99.9f);
}

// Any level strictly above zero counts as fuel, however small, and a negative one doesn't. No
// frame is run, so the answer has to be right as soon as the rig is active.
TEST_F(GaugeTest, StoredFuelDecidesHasFuelFromCreation) {
  const struct {
    float stored;
    bool hasFuel;
  } cases[] = {{0, false}, {0.0001f, true}, {-3, false}, {25, true}};
  for (const auto& c : cases) {
    store.SetFloat("CurrentFuel", c.stored);
    CarRig rig(te.engine);
    auto& fuel = MakeFuel(rig);
    rig.Activate();
    EXPECT_EQ(fuel.HasFuel(), c.hasFuel) << c.stored;
    EXPECT_EQ(rig.vc->fuelLevel, c.stored);
  }
}

// A damaged store can hold a level that is not a number: it counts as not stored.
TEST_F(GaugeTest, NotANumberInTheStoreKeepsTheInitialLevels) {
  // The infinities are tried as well because a test for NaN alone would let them through.
  for (float bad : {kNaN, kInf, -kInf}) {
    store.SetFloat("CurrentFuel", bad);
    store.SetFloat("CurrentOil", bad);
    CarRig rig(te.engine);
    rig.vc->fuelLevel = 42;
    auto& fuel = MakeFuel(rig);
    auto& oil = MakeOil(rig);
    rig.Activate();
    EXPECT_EQ(rig.vc->fuelLevel, 42) << bad;
    EXPECT_TRUE(fuel.HasFuel()) << bad;
    EXPECT_EQ(oil.currentOilLevel, 100) << bad;
  }
}

// A missing key must be told apart from a stored 0; reading it as 0 would empty the tank and the
// sump of a new game.
TEST_F(GaugeTest, NoKeyKeepsTheInitialLevels) {
  CarRig rig(te.engine);
  rig.vc->fuelLevel = 17;
  MakeFuel(rig);
  auto& oil = MakeOil(rig);
  oil.currentOilLevel = 64;
  rig.Activate();
  EXPECT_EQ(rig.vc->fuelLevel, 17);
  EXPECT_EQ(oil.currentOilLevel, 64);
}

TEST_F(GaugeTest, BothSaveEveryFiveSecondsAndEachWriteIsSavedAtOnce) {
  CarRig rig(te.engine);
  rig.vc->fuelLevel = 33;
  auto& fuel = MakeFuel(rig);
  auto& oil = MakeOil(rig);
  oil.currentOilLevel = 77;
  rig.Activate();
  // A step of 0.125 is exact in binary, so 40 of them add up to exactly 5. With a step such as
  // 0.1, rounding could move the save to a neighbouring frame.
  Frames(39, 0.125f);  // 4.875 s
  EXPECT_TRUE(store.writes.empty());
  rig.vc->fuelLevel = 35;  // refuelled: stored at the next periodic save, not at once
  Frames(1, 0.125f);
  EXPECT_EQ(store.WritesOf("CurrentFuel"), std::vector<float>{35});
  EXPECT_EQ(store.WritesOf("CurrentOil"), std::vector<float>{77});
  // Nothing unsaved means that the periodic save also flushes the store and doesn't leave the
  // value waiting there.
  EXPECT_EQ(store.unsaved, 0);
  EXPECT_EQ(fuel.saveTimer(), 0);
  EXPECT_EQ(oil.saveTimer(), 0);
  Frames(40, 0.125f);
  EXPECT_EQ(store.WritesOf("CurrentFuel").size(), 2u);
  EXPECT_EQ(store.WritesOf("CurrentOil").size(), 2u);
}

TEST_F(GaugeTest, AFrameLongerThanTheIntervalSavesOnceAndDropsTheRest) {
  CarRig rig(te.engine);
  auto& fuel = MakeFuel(rig);
  auto& oil = MakeOil(rig);
  rig.Activate();
  // Two whole intervals fit into this frame, yet one write is expected and the timer goes to 0
  // instead of keeping what is left over.
  te->Tick(12);
  EXPECT_EQ(store.WritesOf("CurrentFuel").size(), 1u);
  EXPECT_EQ(store.WritesOf("CurrentOil").size(), 1u);
  EXPECT_EQ(fuel.saveTimer(), 0);
  EXPECT_EQ(oil.saveTimer(), 0);
  Frames(39, 0.125f);  // a kept remainder of 7 s would have saved again by now
  EXPECT_EQ(store.WritesOf("CurrentFuel").size(), 1u);
}

TEST_F(GaugeTest, PauseStopsTheDrainAndTheSaveTimer) {
  CarRig rig(te.engine);
  rig.vc->runEngineAtStart = true;
  auto& oil = MakeOil(rig);
  rig.Activate();
  Frames(1);
  const float before = oil.currentOilLevel;
  te->SetTimeScale(0);
  // These frames span 100 s of unscaled time, enough for 20 saves and 5 units of oil if the
  // components didn't use scaled time.
  Frames(1000, 0.1f);
  EXPECT_EQ(oil.currentOilLevel, before);
  EXPECT_TRUE(store.writes.empty());
}

TEST_F(GaugeTest, WithoutAControllerFuelDoesNothingAndOilStillLoadsAndSaves) {
  store.SetFloat("CurrentFuel", 5);
  store.SetFloat("CurrentOil", 55);
  // Presetting values also counts as writing, so the record is emptied before the part under test.
  store.writes.clear();
  GameObject& bare = te->CreateObject("Bare");
  bare.SetActive(false);
  auto& fuel = bare.AddComponent<FuelSystems>();
  auto& oil = bare.AddComponent<OilSystems>();
  Image& fill = te->CreateObject("Fill", &bare.transform()).AddComponent<Image>();
  fill.fillAmount = 0.9f;
  fuel.fuelImage = &fill;
  bare.SetActive(true);
  EXPECT_FALSE(fuel.HasFuel());
  EXPECT_EQ(oil.currentOilLevel, 55);
  // 48 steps make 6 s: one save at 5 s, then one more second on the timer. The fuel timer keeps
  // running even though there is no fuel level to write.
  Frames(48, 0.125f);
  EXPECT_EQ(fill.fillAmount, 0.9f);
  EXPECT_TRUE(store.WritesOf("CurrentFuel").empty());
  EXPECT_EQ(store.WritesOf("CurrentOil"), std::vector<float>{55});
  EXPECT_NEAR(fuel.saveTimer(), 1, 1e-4);  // ran to 5 s, reset, and runs on
  EXPECT_EQ(oil.currentOilLevel, 55);      // no controller, no drain
}

TEST_F(GaugeTest, MissingGaugePiecesAreSkipped) {
  CarRig rig(te.engine);
  rig.vc->runEngineAtStart = true;
  auto& fuel = MakeFuel(rig);
  auto& oil = MakeOil(rig);
  rig.Activate();
  // Six seconds are long enough to pass a periodic save, so both drawing and saving run without
  // gauge pieces.
  Frames(300, 0.02f);
  EXPECT_TRUE(fuel.HasFuel());
  EXPECT_LT(oil.currentOilLevel, 100);
}

// Quitting keeps what changed since the last periodic save, once per key.
TEST_F(GaugeTest, QuitSavesFuelAndOilOnce) {
  CarRig rig(te.engine);
  MakeFuel(rig);
  auto& oil = MakeOil(rig);
  rig.Activate();
  // Only 3 s pass, short of the periodic save, so the single write per key must come from
  // quitting. The levels change after the last frame, which means that quitting has to read the
  // current values.
  Frames(30, 0.1f);
  rig.vc->fuelLevel = 12.5f;
  oil.currentOilLevel = 66;
  te->Quit();
  EXPECT_EQ(store.WritesOf("CurrentFuel"), std::vector<float>{12.5f});
  EXPECT_EQ(store.WritesOf("CurrentOil"), std::vector<float>{66});
  EXPECT_EQ(store.unsaved, 0);
}

}  // namespace
}  // namespace mm
