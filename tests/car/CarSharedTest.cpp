/*
 * Checks the kilometre text against a table of distances.
 */
#include "car/CarShared.h"

#include <gtest/gtest.h>

namespace mm {
namespace {

TEST(DistanceLabel, RoundsHalfToEvenWithoutSpaceOrGrouping) {
  struct Case {
    float km;
    const char* text;
  };
  // 0.5 and 2.5 round down but 3.5 rounds up; -0.4 must not keep its minus sign.
  const Case cases[] = {
      {0.0f, "0KM"}, {2.5f, "2KM"},    {3.5f, "4KM"},       {0.5f, "0KM"},
      {2.6f, "3KM"}, {2.4999f, "2KM"}, {1234.0f, "1234KM"}, {1234567.0f, "1234567KM"},
      {-0.4f, "0KM"}};
  for (const auto& c : cases) EXPECT_EQ(car::DistanceLabel(c.km), c.text) << c.km;
}

}  // namespace
}  // namespace mm
