#include <gtest/gtest.h>

#include <set>

#include "core/Random.h"

namespace mm {
namespace {

TEST(RandomTest, SameSeedSameSequence) {
  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    float x = a.value();
    EXPECT_EQ(x, b.value());
    differs |= x != c.value();
  }
  EXPECT_TRUE(differs);
}

TEST(RandomTest, PlainValueStaysInClosedUnitRange) {
  Random r(1);
  for (int i = 0; i < 100000; ++i) {
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

TEST(RandomTest, FloatRangeCanReturnEitherBound) {
  // 24 bits of state per draw: each bound turns up about once in 2^24 draws, so look for
  // it over enough draws from a fixed seed.
  Random r(3);
  bool low = false, high = false;
  for (int i = 0; i < 80'000'000 && !(low && high); ++i) {
    float v = r.Range(2.0f, 5.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 5.0f);
    low |= v == 2.0f;
    high |= v == 5.0f;
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
}

TEST(RandomTest, IntegerRangeExcludesTheUpperBound) {
  Random r(5);
  std::set<int> seen;
  for (int i = 0; i < 10000; ++i) {
    int v = r.Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
}

TEST(RandomTest, EmptyOrReversedIntegerRangeGivesTheLowerBound) {
  Random r(5);
  EXPECT_EQ(r.Range(4, 4), 4);
  EXPECT_EQ(r.Range(4, 2), 4);
  EXPECT_EQ(r.Range(0, 1), 0);
}

}  // namespace
}  // namespace mm
