/*
 * Pins down the arithmetic, geometry, equality, hashing and text form of the double-precision
 * vector, mostly through small tables of inputs and wanted results. Vector results go through
 * SameVec, which compares bits rather than using a tolerance, so the inputs are chosen to give
 * exactly predictable doubles. Much of the table space goes to edge values: signed zeros, NaN,
 * infinities, underflowing lengths and conversions that round. The tests share only the constants
 * and comparison helpers, except that the last one changes the process locale for a moment and
 * must put it back.
 */
#include "world/Vector3d.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace mm {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Bit-exact comparison, so -0 and NaN results are checked too.
bool Same(double a, double b) {
  // Two NaNs match whatever their sign or payload, but 0 and -0 differ because their sign bits do.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}
::testing::AssertionResult SameVec(const Vector3d& got, const Vector3d& want) {
  // A failure prints both vectors with two decimals, so values that differ only in later digits
  // look alike in the message.
  if (Same(got.x, want.x) && Same(got.y, want.y) && Same(got.z, want.z))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.ToString() << ", want " << want.ToString();
}

TEST(Vector3dTest, DefaultIsZeroAndConstructorKeepsOrder) {
  EXPECT_TRUE(SameVec(Vector3d(), {0, 0, 0}));
  Vector3d v(1.5, -2, 3e300);
  EXPECT_EQ(v.x, 1.5);
  EXPECT_EQ(v.y, -2);
  EXPECT_EQ(v.z, 3e300);
}

TEST(Vector3dTest, Constants) {
  struct Case {
    Vector3d got, want;
  } cases[] = {
      {Vector3d::zero(), {0, 0, 0}},    {Vector3d::one(), {1, 1, 1}},
      {Vector3d::up(), {0, 1, 0}},      {Vector3d::down(), {0, -1, 0}},
      {Vector3d::forward(), {0, 0, 1}}, {Vector3d::back(), {0, 0, -1}},
      {Vector3d::right(), {1, 0, 0}},   {Vector3d::left(), {-1, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameVec(c.got, c.want));
}

TEST(Vector3dTest, MagnitudeAndNormalized) {
  Vector3d v(2, -3, 6);
  // 4 + 9 + 36 = 49, whose root is exactly 7, so neither check needs a tolerance.
  EXPECT_EQ(v.sqrMagnitude(), 49);
  EXPECT_EQ(v.magnitude(), 7);
  EXPECT_TRUE(SameVec(v.normalized(), {2.0 / 7, -3.0 / 7, 6.0 / 7}));
  EXPECT_TRUE(SameVec(Vector3d::zero().normalized(), {0, 0, 0}));
  // Doubles keep lengths far below what a float vector could normalise...
  EXPECT_TRUE(SameVec(Vector3d(1e-150, 0, 0).normalized(), {1, 0, 0}));
  // ...until the squared length underflows to 0.
  EXPECT_TRUE(SameVec(Vector3d(1e-200, 0, 0).normalized(), {0, 0, 0}));
  // A NaN length gives the zero vector too, so NaN does not spread through normalized().
  EXPECT_TRUE(SameVec(Vector3d(kNaN, 0, 0).normalized(), {0, 0, 0}));
  EXPECT_TRUE(SameVec(Vector3d(5, 0, 7).noy(), {5, 0, 7}));
  EXPECT_TRUE(SameVec(Vector3d(5, -9, 7).noy(), {5, 0, 7}));
}

TEST(Vector3dTest, Arithmetic) {
  Vector3d a(1, 2, 3), b(0.5, -4, 10);
  EXPECT_TRUE(SameVec(a + b, {1.5, -2, 13}));
  EXPECT_TRUE(SameVec(a - b, {0.5, 6, -7}));
  EXPECT_TRUE(SameVec(a * 2.5, {2.5, 5, 7.5}));
  EXPECT_TRUE(SameVec(a / 4, {0.25, 0.5, 0.75}));
  EXPECT_TRUE(SameVec(-a, {-1, -2, -3}));
  // Division by zero is not caught: positive parts become infinity, as IEEE arithmetic has it.
  EXPECT_TRUE(SameVec(a / 0, {kInf, kInf, kInf}));
}

TEST(Vector3dTest, MixedArithmeticWidensTheFloatVectorFirst) {
  // 0.1f is not 0.1: widening must keep the float's exact value.
  Vector3 v(0.1f, -2, 1e30f);
  Vector3d a(1e20, 0.5, 1);
  // These doubles hold the floats' exact values, so the wanted sums carry the float rounding error
  // that the literals 0.1 and 1e30 would hide.
  double vx = 0.1f, vz = 1e30f;
  EXPECT_TRUE(SameVec(a + v, {1e20 + vx, -1.5, 1 + vz}));
  EXPECT_TRUE(SameVec(v + a, {vx + 1e20, -1.5, vz + 1}));
  EXPECT_TRUE(SameVec(a - v, {1e20 - vx, 2.5, 1 - vz}));
  EXPECT_TRUE(SameVec(v - a, {vx - 1e20, -2.5, vz - 1}));
}

TEST(Vector3dTest, ConversionsToAndFromEngineVector) {
  // A float cannot hold 16777217 (2^24 + 1), so z is already 16777216 before it is widened; the
  // way back then loses nothing.
  Vector3 f(0.1f, -3.25f, 16777217.0f);
  Vector3d d(f);
  EXPECT_EQ(d.x, static_cast<double>(0.1f));
  EXPECT_EQ(d.y, -3.25);
  EXPECT_EQ(static_cast<Vector3>(d), f);
  // Rounds to the nearest float.
  Vector3 r = static_cast<Vector3>(Vector3d(0.1, 16777217.0, 1e300));
  EXPECT_EQ(r.x, 0.1f);
  // 16777217 lies halfway between the floats 16777216 and 16777218, and the tie goes to the one
  // with the even mantissa.
  EXPECT_EQ(r.y, 16777216.0f);
  EXPECT_EQ(r.z, std::numeric_limits<float>::infinity());
}

TEST(Vector3dTest, DotCrossDistance) {
  Vector3d a(1, 2, 3), b(4, -5, 6);
  EXPECT_EQ(Vector3d::Dot(a, b), 12);
  // x = 2*6 - 3*(-5) = 27, y = 3*4 - 1*6 = 6, z = 1*(-5) - 2*4 = -13; swapping the operands would
  // flip all three signs.
  EXPECT_TRUE(SameVec(Vector3d::Cross(a, b), {27, 6, -13}));
  EXPECT_TRUE(SameVec(Vector3d::Cross(Vector3d::right(), Vector3d::up()), {0, 0, 1}));
  EXPECT_EQ(Vector3d::Distance({1, 1, 1}, {4, 5, 1}), 5);
}

TEST(Vector3dTest, Lerp) {
  Vector3d a(1, -2, 4), b(3, 6, -8);
  struct Case {
    double t;
    Vector3d want;
  } cases[] = {
      {0, a}, {1, b}, {0.5, {2, 2, -2}}, {2, b}, {-1, a}, {kInf, b}, {-kInf, a},
  };
  // t is held to 0..1, so 2 and infinity both end at b, while -1 and -infinity end at a.
  for (const auto& c : cases) EXPECT_TRUE(SameVec(Vector3d::Lerp(a, b, c.t), c.want)) << c.t;
  // NaN is not clamped to either end; it reaches every part of the result.
  EXPECT_TRUE(SameVec(Vector3d::Lerp(a, b, kNaN), {kNaN, kNaN, kNaN}));
}

TEST(Vector3dTest, LerpUnclamped) {
  Vector3d a(1, -2, 4), b(3, 6, -8);
  struct Case {
    double t;
    Vector3d want;
  } cases[] = {
      {0, a}, {1, b}, {2, b * 2 - a}, {-1, {-1, -10, 16}}, {0.25, {1.5, 0, 1}},
  };
  // Here t runs past both ends: at -1 the result is 2a - b = (-1, -10, 16), and at 2 it is 2b - a.
  for (const auto& c : cases)
    EXPECT_TRUE(SameVec(Vector3d::LerpUnclamped(a, b, c.t), c.want)) << c.t;
}

TEST(Vector3dTest, Project) {
  struct Case {
    Vector3d vector, onNormal, want;
  } cases[] = {
      {{3, 4, 5}, {0, 0, 0}, {0, 0, 0}},
      {{3, 4, 5}, {2, 0, 0}, {3, 0, 0}},
      {{3, 4, 5}, {0, -1, 0}, {-0.0, 4, -0.0}},
      {{1, 1, 0}, {1, 1, 1}, {2.0 / 3, 2.0 / 3, 2.0 / 3}},
      {{0, 0, 7}, {1, 0, 0}, {0, 0, 0}},
      // The squared length underflows to 0: treated as no direction at all.
      {{3, 4, 5}, {1e-200, 0, 0}, {0, 0, 0}},
  };
  // The result is onNormal * dot / squared length, so onNormal need not be a unit vector. Onto (0,
  // -1, 0) the dot is -4, which gives y = 4 and turns the zero parts into -0; the bit comparison
  // requires those signs.
  for (const auto& c : cases)
    EXPECT_TRUE(SameVec(Vector3d::Project(c.vector, c.onNormal), c.want))
        << c.vector.ToString() << " onto " << c.onNormal.ToString();
}

TEST(Vector3dTest, ClampMagnitude) {
  struct Case {
    Vector3d vector;
    double maxLength;
    Vector3d want;
  } cases[] = {
      {{3, 4, 0}, 2.5, {1.5, 2, 0}}, {{3, 4, 0}, 5, {3, 4, 0}}, {{3, 4, 0}, 10, {3, 4, 0}},
      {{3, 4, 0}, 0, {0, 0, 0}},     {{0, 0, 0}, 0, {0, 0, 0}}, {{0, -6, 8}, 5, {0, -3, 4}},
  };
  // A vector at or under the limit comes back unchanged, and a longer one is scaled: (0, -6, 8)
  // has length 10, so a limit of 5 halves it. A zero vector with limit 0 must stay zero rather
  // than become NaN.
  for (const auto& c : cases)
    EXPECT_TRUE(SameVec(Vector3d::ClampMagnitude(c.vector, c.maxLength), c.want))
        << c.vector.ToString() << " max " << c.maxLength;
}

TEST(Vector3dTest, Equals) {
  Vector3d a(1, 0, -2);
  EXPECT_TRUE(a.Equals(Vector3d(1, 0, -2)));
  // Unlike SameVec, Equals takes 0 and -0 as the same, and it does not match NaN even with itself.
  EXPECT_TRUE(a.Equals(Vector3d(1, -0.0, -2)));
  EXPECT_FALSE(a.Equals(Vector3d(1, 0, -2.0000000001)));
  Vector3d n(kNaN, 0, 0);
  EXPECT_FALSE(n.Equals(n));
  const Vector3d& cref = a;
  Vector3d copy = a;
  EXPECT_TRUE(cref.Equals(copy));
  // Anything else is never equal, even with the same numbers.
  EXPECT_FALSE(a.Equals(Vector3(1, 0, -2)));
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_FALSE(a.Equals(1.0));
  EXPECT_FALSE(a.Equals(std::string("(1.00, 0.00, -2.00)")));
}

TEST(Vector3dTest, GetHashCode) {
  // Signed NaN with a payload: must hash like every other NaN.
  const double oddNaN = std::bit_cast<double>(0xFFF8000000000123ull);
  struct Case {
    Vector3d v;
    std::int32_t want;
  } cases[] = {
      {{0, 0, 0}, 0},
      {{-0.0, -0.0, -0.0}, 0},
      {{kNaN, 0, 0}, 2146435072},
      {{oddNaN, -0.0, 0}, 2146435072},
      {{0, kNaN, 0}, -4194304},
      {{0, 0, kNaN}, 536608768},
      {{1, 2, 3}, 804388864},
      // Negative hashes shift right with their sign.
      {{-1, -2, -3}, 1341259776},
      {{1.5, -2.25, 1e300}, -1031936920},
      {{0.1, 0.2, 0.3}, 1012400143},
  };
  // Each part is shifted differently, so order matters: the NaN hash 2146435072 stands as it is
  // for x, becomes -4194304 when shifted left two bits for y, and 536608768 when shifted right two
  // bits for z.
  for (const auto& c : cases) EXPECT_EQ(c.v.GetHashCode(), c.want) << c.v.ToString();
  // Equal values hash alike.
  EXPECT_EQ(Vector3d(-0.0, 5, -0.0).GetHashCode(), Vector3d(0, 5, 0).GetHashCode());
}

TEST(Vector3dTest, ToString) {
  struct Case {
    Vector3d v;
    const char* want;
  } cases[] = {
      {{1, 2.5, -3}, "(1.00, 2.50, -3.00)"},
      {{0, 0, 0}, "(0.00, 0.00, 0.00)"},
      {{0.126, 1234567.891, -0.004}, "(0.13, 1234567.89, -0.00)"},
      {{1e20, -1e-20, 99.999}, "(100000000000000000000.00, -0.00, 100.00)"},
      {{kInf, -kInf, kNaN}, "(inf, -inf, nan)"},
  };
  // Rounding keeps the sign, so -0.004 prints as -0.00, and it can carry into the whole part, as
  // 99.999 does.
  for (const auto& c : cases) EXPECT_EQ(c.v.ToString(), c.want);
  // The widest double still fits: 309 integer digits.
  std::string widest = Vector3d(-1.7976931348623157e308, 0, 0).ToString();
  // 327 is the opening bracket, the minus sign, 309 digits, ".00", twice the six characters of ",
  // 0.00", and the closing bracket.
  EXPECT_EQ(widest.size(), 327u);
  EXPECT_EQ(widest.substr(0, 19), "(-17976931348623157");
  EXPECT_EQ(widest.substr(widest.size() - 16), ".00, 0.00, 0.00)");
}

TEST(Vector3dTest, ToStringIgnoresTheProcessLocale) {
  // A locale with a decimal comma, if the machine has one.
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  // The name is copied because later setlocale calls may overwrite the string it returns.
  std::string old = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  // A successful setlocale call also switches the locale, so the loop stops at the first hit and
  // leaves it active for ToString.
  for (const char* name : candidates)
    if (std::setlocale(LC_ALL, name)) {
      found = name;
      break;
    }
  std::string text = Vector3d(1, 2.5, -3).ToString();
  // The old locale returns before the skip or the check, since GTEST_SKIP leaves the test at once
  // and later tests would otherwise run with the changed locale.
  std::setlocale(LC_ALL, old.c_str());
  if (!found) GTEST_SKIP() << "no decimal-comma locale installed";
  EXPECT_EQ(text, "(1.00, 2.50, -3.00)") << found;
}

}  // namespace
}  // namespace mm
