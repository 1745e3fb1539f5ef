#include "car/CarShared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/store/StoreService.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

TEST(DistanceLabel, RoundsHalfToEvenWithoutSpaceOrGrouping) {
  struct Case {
    float km;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0KM"}, {2.5f, "2KM"},    {3.5f, "4KM"},       {0.5f, "0KM"},
      {2.6f, "3KM"}, {2.4999f, "2KM"}, {1234.0f, "1234KM"}, {1234567.0f, "1234567KM"},
      {-0.4f, "0KM"}};
  for (const auto& c : cases) EXPECT_EQ(car::DistanceLabel(c.km), c.text) << c.km;
}

TEST(StoredFloat, NotANumberReadsAsNotStored) {
  test::TestEngine te;
  test::TempDir dir;
  auto& store = InstallStore(te.engine, dir.path());
  EXPECT_FALSE(car::LoadStoredFloat(te.engine, "K").has_value());
  store.SetFloat("K", 12.5f);
  EXPECT_EQ(car::LoadStoredFloat(te.engine, "K"), 12.5f);
  store.SetFloat("K", std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(car::LoadStoredFloat(te.engine, "K").has_value());
  store.SetFloat("K", std::numeric_limits<float>::infinity());
  EXPECT_FALSE(car::LoadStoredFloat(te.engine, "K").has_value());
  store.SetFloat("K", -std::numeric_limits<float>::infinity());
  EXPECT_FALSE(car::LoadStoredFloat(te.engine, "K").has_value());
  store.SetInt("K", 7);  // a key of another type is not a level either
  EXPECT_FALSE(car::LoadStoredFloat(te.engine, "K").has_value());
}

TEST(StoredFloat, WithoutStoreNothingHappens) {
  test::TestEngine te;
  car::SaveStoredFloat(te.engine, "K", 3);
  EXPECT_FALSE(car::LoadStoredFloat(te.engine, "K").has_value());
}

}  // namespace
}  // namespace mm
