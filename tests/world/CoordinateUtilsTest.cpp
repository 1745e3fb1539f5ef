#include "world/CoordinateUtils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace mm {
namespace {

bool Same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}
::testing::AssertionResult SameVec(const Vector3d& got, const Vector3d& want) {
  if (Same(got.x, want.x) && Same(got.y, want.y) && Same(got.z, want.z))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.ToString() << ", want " << want.ToString();
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The origin is process-wide: every test starts and ends with it at zero.
class CoordinateUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { CoordinateUtils::globalOrigin = Vector3d::zero(); }
  void TearDown() override { CoordinateUtils::globalOrigin = Vector3d::zero(); }
};

TEST_F(CoordinateUtilsTest, Snap) {
  struct Case {
    Vector3d pos;
    float snapSize;
    Vector3d want;
  } cases[] = {
      {{2.5, -2.5, 3.5}, 1, {2, -2, 4}},
      {{7.5, 0, -12.5}, 5, {10, 0, -10}},
      {{0.4, 0.6, -0.6}, 1, {0, 1, -1}},
      {{-0.4, 1.5, 0.5}, 1, {-0.0, 2, 0}},
      {{1.24, 1.26, 0}, 0.5f, {1, 1.5, 0}},
      {{1e15 + 0.5, 0, 0}, 1, {1e15, 0, 0}},
      // The size is a float: 0.1f widens to slightly more than 0.1.
      {{0.3, 0, 0}, 0.1f, {3 * static_cast<double>(0.1f), 0, 0}},
      // No size to snap to: plain IEEE arithmetic, every component NaN.
      {{3, 0, -3}, 0, {kNaN, kNaN, kNaN}},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(SameVec(CoordinateUtils::Snap(c.pos, c.snapSize), c.want))
        << c.pos.ToString() << " by " << c.snapSize;
}

TEST_F(CoordinateUtilsTest, GetChunkPos) {
  struct Case {
    Vector3d pos;
    float chunkSize;
    Vector3d want;
  } cases[] = {
      {{-0.1, 9, 250}, 100, {-100, 0, 200}},
      {{0, -50, 0}, 100, {0, 0, 0}},
      {{100, 1e9, -100}, 100, {100, 0, -100}},
      {{99.999, 0, -100.001}, 100, {0, 0, -200}},
      {{1e12 + 30, 0, -1e12 - 30}, 64, {1e12, 0, -1e12 - 64}},
      // No chunk size: x and z are NaN, y stays 0.
      {{5, 5, 5}, 0, {kNaN, 0, kNaN}},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(SameVec(CoordinateUtils::GetChunkPos(c.pos, c.chunkSize), c.want))
        << c.pos.ToString() << " in " << c.chunkSize;
}

TEST_F(CoordinateUtilsTest, UpdateGlobalOriginMovesOnlyPastOneKilometre) {
  struct Case {
    const char* name;
    std::vector<Vector3> calls;
    Vector3d want;
  } cases[] = {
      {"height counts in the test, not in the move", {{600, 900, 0}}, {600, 0, 0}},
      {"exactly 1000 m stays", {{1000, 0, 0}}, {0, 0, 0}},
      {"just inside stays", {{0, 999.99f, 0}}, {0, 0, 0}},
      {"just past moves", {{-1000.0001f, 0, 0}}, {-1000.0001f, 0, 0}},
      {"twice adds twice", {{0, 0, 1500}, {0, 0, 1500}}, {0, 0, 3000}},
      {"straight up moves by nothing", {{0, 5000, 0}}, {0, 0, 0}},
      {"moves add up", {{800, 0, -800}, {10, 0, 10}, {-2000, 3, 0.5f}}, {-1200, 0, -799.5}},
  };
  for (const auto& c : cases) {
    CoordinateUtils::globalOrigin = Vector3d::zero();
    for (Vector3 p : c.calls) CoordinateUtils::UpdateGlobalOrigin(p);
    EXPECT_TRUE(SameVec(CoordinateUtils::globalOrigin, c.want)) << c.name;
  }
}

TEST_F(CoordinateUtilsTest, UpdateGlobalOriginTestsTheDistanceInFloats) {
  // In doubles this is 1000.00000005 m away; in floats 1000^2 + 0.0001 rounds back to
  // 1000^2, so the distance is exactly 1000 and the origin stays.
  CoordinateUtils::UpdateGlobalOrigin({1000, 0.01f, 0});
  EXPECT_TRUE(SameVec(CoordinateUtils::globalOrigin, {0, 0, 0}));
}

TEST_F(CoordinateUtilsTest, GlobalAndEnginePositionsRoundTrip) {
  const Vector3 ps[] = {
      {0, 0, 0}, {1.5f, -2.25f, 3}, {0.1f, 1e-30f, -7e30f}, {-0.0f, 16777217.0f, 123456.789f}};
  for (Vector3 p : ps)
    EXPECT_EQ(CoordinateUtils::OrvelPosFromGlobal(CoordinateUtils::GlobalFromOrvelPos(p)), p);
}

TEST_F(CoordinateUtilsTest, ConversionsFollowTheOrigin) {
  CoordinateUtils::globalOrigin = {1e9, 0, -5e8};
  Vector3 p(0.25f, 12, -3);
  EXPECT_TRUE(SameVec(CoordinateUtils::GlobalFromOrvelPos(p), {1e9 + 0.25, 12, -5e8 - 3}));
  EXPECT_EQ(CoordinateUtils::OrvelPosFromGlobal({1e9 + 0.25, 12, -5e8 - 3}), p);
  // Far from the origin the engine position rounds to the nearest float.
  Vector3 far = CoordinateUtils::OrvelPosFromGlobal({0, 0, 0});
  EXPECT_EQ(far, Vector3(-1e9f, 0, 5e8f));
}

TEST_F(CoordinateUtilsTest, MovingTheOriginKeepsGlobalPositions) {
  Vector3 player(1200, 2, 300);
  Vector3d global = CoordinateUtils::GlobalFromOrvelPos(player);
  CoordinateUtils::UpdateGlobalOrigin(player);
  // The caller shifts the world by the same horizontal offset.
  Vector3 shifted = player - Vector3(1200, 0, 300);
  EXPECT_TRUE(SameVec(CoordinateUtils::GlobalFromOrvelPos(shifted), global));
  EXPECT_EQ(CoordinateUtils::OrvelPosFromGlobal(global), shifted);
}

}  // namespace
}  // namespace mm
