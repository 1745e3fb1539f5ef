/*
 * Checks how a component keeps one float in the store: read at creation, written after each
 * interval of counted time, and written again when the component stops or the game quits. Kept
 * feeds each frame's time to the base class, which calls back SaveValue when a save is due.
 * LoggingStore records the writes and whether a Save followed them. The fixture adds Kept to an
 * inactive object, so a test can fill the store before Create lets the component load. The free
 * load and save functions are tested on their own, with the engine's store in a temporary
 * directory and with no store.
 */
#include "platform/SavedValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "engine/store/StoreService.h"
#include "platform/Store.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// Floats in memory; keeps every float write and counts the saves.
class LoggingStore : public Service, public platform::Store {
 public:
  bool HasKey(std::string_view key) const override { return floats.count(std::string(key)) > 0; }
  float GetFloat(std::string_view key, float def) const override {
    auto it = floats.find(std::string(key));
    return it == floats.end() ? def : it->second;
  }
  void SetFloat(std::string_view key, float value) override {
    floats[std::string(key)] = value;
    writes.push_back(value);
    // Counts the writes since the last Save, so 0 after a write proves that the write was also
    // saved.
    ++unsaved;
  }
  // Integers and strings are not kept: setting them does nothing and reading them returns the
  // default.
  int GetInt(std::string_view, int def) const override { return def; }
  void SetInt(std::string_view, int) override {}
  std::string GetString(std::string_view, std::string_view def) const override {
    return std::string(def);
  }
  void SetString(std::string_view, std::string_view) override {}
  void DeleteKey(std::string_view key) override { floats.erase(std::string(key)); }
  void DeleteAll() override { floats.clear(); }
  bool Save() override {
    ++saves;
    unsaved = 0;
    return true;
  }

  // Tests fill this map directly to have a stored value without leaving an entry in writes.
  std::map<std::string, float> floats;
  std::vector<float> writes;
  int saves = 0;
  int unsaved = 0;
};

// A component keeping one float under "Kept", saved every 2 seconds of counted time.
class Kept : public SavedValue {
 public:
  // Static because it is passed to the base constructor, which runs before Kept's own members
  // exist.
  static constexpr float SAVE_INTERVAL = 2.0f;
  float value = 7;
  bool hasValue = true;  // false: nothing to save, as a gauge without its car
  bool counting = true;  // false: this frame's time does not count toward a save

  Kept() : SavedValue("Kept", SAVE_INTERVAL) {}

 protected:
  // With nothing stored, LoadValue gives an empty optional and value keeps its initial 7.
  void OnCreate() override {
    if (auto stored = LoadValue()) value = *stored;
  }
  // Uses the scaled frame time, so a paused game adds 0 to the timer.
  void Update() override {
    if (counting) CountSaveTime(engine().deltaTime());
  }
  // Called by the base class when a save is due. Returning without StoreValue is how a component
  // says it has nothing to keep.
  void SaveValue() override {
    if (hasValue) StoreValue(value);
  }
};

class SavedValueTest : public ::testing::Test {
 protected:
  SavedValueTest()
      : store(te->AddService<platform::Store>(std::make_unique<LoggingStore>())),
        object(te->CreateObject("Holder")) {
    // Must come before AddComponent; on an active object OnCreate would run at once, before a test
    // could fill the store.
    object.SetActive(false);
    kept = &object.AddComponent<Kept>();
  }
  void Create() { object.SetActive(true); }

  test::TestEngine te;
  LoggingStore& store;
  GameObject& object;
  Kept* kept = nullptr;
};

TEST(StoredFloat, NotANumberReadsAsNotStored) {
  test::TestEngine te;
  test::TempDir dir;
  auto& store = InstallStore(te.engine, dir.path());
  EXPECT_FALSE(LoadStoredFloat(te.engine, "K").has_value());
  store.SetFloat("K", 12.5f);
  EXPECT_EQ(LoadStoredFloat(te.engine, "K"), 12.5f);
  // Replaces the valid 12.5 under the same key, so the empty result comes from the value's being
  // unusable, not from a missing key.
  store.SetFloat("K", std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(LoadStoredFloat(te.engine, "K").has_value());
  store.SetFloat("K", std::numeric_limits<float>::infinity());
  EXPECT_FALSE(LoadStoredFloat(te.engine, "K").has_value());
  store.SetFloat("K", -std::numeric_limits<float>::infinity());
  EXPECT_FALSE(LoadStoredFloat(te.engine, "K").has_value());
  store.SetInt("K", 7);  // a key of another type is not a level either
  EXPECT_FALSE(LoadStoredFloat(te.engine, "K").has_value());
}

TEST(StoredFloat, WithoutStoreNothingHappens) {
  test::TestEngine te;
  SaveStoredFloat(te.engine, "K", 3);
  EXPECT_FALSE(LoadStoredFloat(te.engine, "K").has_value());
}

TEST_F(SavedValueTest, LoadsTheStoredValueAtCreationAndKeepsItsOwnWithoutOne) {
  store.floats["Kept"] = 42;
  Create();
  EXPECT_EQ(kept->value, 42);
  // Loading must not write the value back.
  EXPECT_TRUE(store.writes.empty());

  GameObject& other = te->CreateObject("Other");
  other.SetActive(false);
  // Added while inactive, then the store is cleared, because both components share the key "Kept"
  // and this one must find nothing.
  auto& fresh = other.AddComponent<Kept>();
  store.floats.clear();
  other.SetActive(true);
  EXPECT_EQ(fresh.value, 7);
}

TEST_F(SavedValueTest, SavesEachIntervalOfCountedTimeAndEachWriteAtOnce) {
  Create();
  // 0.125 is exact in binary, so the sum has no rounding: 15 frames give 1.875 and the 16th gives
  // exactly 2.
  te->RunFrames(15, 0.125f);  // 1.875 s
  EXPECT_TRUE(store.writes.empty());
  kept->value = 8;
  te->RunFrames(1, 0.125f);
  EXPECT_EQ(store.writes, std::vector<float>{8});
  EXPECT_EQ(store.unsaved, 0);
  EXPECT_EQ(kept->saveTimer(), 0);
  kept->counting = false;  // time that does not count holds the timer
  te->RunFrames(40, 0.125f);
  EXPECT_EQ(store.writes.size(), 1u);
  kept->counting = true;
  // The timer was at 0 when counting stopped, so a full 16 frames are needed again.
  te->RunFrames(16, 0.125f);
  EXPECT_EQ(store.writes.size(), 2u);
}

TEST_F(SavedValueTest, AFrameLongerThanTheIntervalSavesOnceAndDropsTheRest) {
  Create();
  te->Tick(5);
  EXPECT_EQ(store.writes.size(), 1u);
  EXPECT_EQ(kept->saveTimer(), 0);
  te->RunFrames(15, 0.125f);  // a kept remainder of 3 s would have saved again by now
  EXPECT_EQ(store.writes.size(), 1u);
}

TEST_F(SavedValueTest, PauseHoldsTheTimer) {
  Create();
  te->SetTimeScale(0);
  te->RunFrames(100, 0.1f);
  EXPECT_EQ(kept->saveTimer(), 0);
  EXPECT_TRUE(store.writes.empty());
}

TEST_F(SavedValueTest, StoppingSavesAtOnceAndQuitSavesOnce) {
  Create();
  // Only 0.5 s of the 2 s interval, so the write below can come only from stopping.
  te->RunFrames(4, 0.125f);
  kept->value = 9;
  object.SetActive(false);  // the scene unloads or the holder is put away
  EXPECT_EQ(store.writes, std::vector<float>{9});
  EXPECT_EQ(store.unsaved, 0);
  object.SetActive(true);
  kept->value = 10;
  te->Quit();  // the teardown after quit stops the component too, without a second save
  EXPECT_EQ(store.writes, (std::vector<float>{9, 10}));
  EXPECT_EQ(store.unsaved, 0);
}

TEST_F(SavedValueTest, NothingToSaveWritesNothingButTheTimerStillResets) {
  kept->hasValue = false;
  Create();
  te->RunFrames(20, 0.125f);  // 2.5 s
  // The timer passes 2 s at frame 16 and restarts; the remaining 4 frames give 4 * 0.125 = 0.5.
  EXPECT_NEAR(kept->saveTimer(), 0.5f, 1e-4);
  object.SetActive(false);
  te->Quit();
  EXPECT_TRUE(store.writes.empty());
  // Without a written value there is no Save either.
  EXPECT_EQ(store.saves, 0);
}

TEST(SavedValueWithoutStore, RunsAndQuitsWithoutOne) {
  test::TestEngine te;
  GameObject& object = te->CreateObject("Holder");
  auto& kept = object.AddComponent<Kept>();
  EXPECT_EQ(kept.value, 7);
  te->RunFrames(20, 0.125f);
  // The timer runs and restarts as usual even when there is no store to write to.
  EXPECT_NEAR(kept.saveTimer(), 0.5f, 1e-4);
  te->Quit();
}

}  // namespace
}  // namespace mm
