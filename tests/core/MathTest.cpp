/*
 * Pins down the conventions of the math types: axis directions, rotation order, angle ranges,
 * clamping and behaviour at degenerate input. Expected values are mostly worked out by hand, or
 * built from simpler operations and compared. Rotations go through ExpectSameRotation, because two
 * quaternions of opposite sign turn a vector the same way.
 */
#include <gtest/gtest.h>

#include "core/Math.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using test::ExpectNear;

// Same rotation, whatever the sign of the quaternion.
void ExpectSameRotation(Quaternion a, Quaternion b) {
  // For unit quaternions the dot product is the cosine of half the angle between them, so its
  // absolute value is 1 for q against q and q against -q. The cosine is flat near 1: a tolerance
  // of 1e-4 lets through a difference of about 1.6 degrees.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-4f);
}

TEST(MathTest, PositiveYawTurnsForwardTowardRight) {
  // With z = 1 the result is (sin 30, 0, cos 30), which is (0.5, 0, 0.866).
  Vector3 v = Quaternion::Euler(0, 30, 0) * Vector3{0, 0, 1};
  ExpectNear(v, {0.5f, 0, 0.8660254f});
  // The world frame's formula: (x cos + z sin, 0, -x sin + z cos).
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{1, 0, 0}, {0, 0, -1});
}

// Crossing (x, 0, z) with up gives (-z, 0, x), so (3, 0, 4) becomes (-4, 0, 3) with its length of
// 5 unchanged.
TEST(MathTest, LeftOfAHorizontalDirectionIsDirectionCrossUp) {
  ExpectNear(Vector3::Cross({0, 0, 1}, Vector3::up()), {-1, 0, 0});
  ExpectNear(Vector3::Cross({3, 0, 4}, Vector3::up()), {-4, 0, 3});
}

// The cut-off lies between the two lengths tried: 0.00001 still counts as zero, 0.00002 is scaled
// to full length. Callers can normalise a zero vector without getting NaN.
TEST(MathTest, NormalisingATinyVectorGivesZero) {
  EXPECT_EQ((Vector3{0.00001f, 0, 0}).normalized(), Vector3::zero());
  EXPECT_EQ((Vector3{0, 0, 0}).normalized(), Vector3::zero());
  ExpectNear((Vector3{0.00002f, 0, 0}).normalized(), {1, 0, 0});
}

TEST(MathTest, EulerAppliesZThenXThenY) {
  Quaternion q = Quaternion::Euler(30, 40, 50);
  // In a quaternion product the rightmost factor acts first, so this reads Z 50, then X 30, then Y
  // 40.
  Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) *
                      Quaternion::AngleAxis(30, Vector3::right()) *
                      Quaternion::AngleAxis(50, Vector3::forward());
  ExpectSameRotation(q, manual);
}

struct EulerCase {
  Vector3 in;
  // Angles expected on reading back, which may differ from the input while naming the same
  // rotation.
  Vector3 out;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackTheAnglesItWasGiven) {
  const auto& c = GetParam();
  Quaternion q = Quaternion::Euler(c.in);
  ExpectNear(q.eulerAngles(), c.out, 2e-3f);
  // Holds even where the angles changed, as in the gimbal cases.
  ExpectSameRotation(Quaternion::Euler(q.eulerAngles()), q);
}

// Negative input reads back with 360 added: -50 gives 310 and -120 gives 240. At a pitch of 90
// only yaw minus roll matters, so (90, 30, 20) reads as yaw 30 - 20 = 10 with roll 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EulerRoundTrip,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                      EulerCase{{-50, 0, 0}, {310, 0, 0}}, EulerCase{{0, 0, -120}, {0, 0, 240}},
                      EulerCase{{45, 180, 0}, {45, 180, 0}}, EulerCase{{80, 350, 5}, {80, 350, 5}},
                      // Gimbal edge: pitch of 90 folds roll into yaw.
                      EulerCase{{90, 30, 0}, {90, 30, 0}}, EulerCase{{90, 30, 20}, {90, 10, 0}},
                      EulerCase{{-90, 0, 0}, {270, 0, 0}}));

TEST(MathTest, NeedleReadBackKeepsTheOtherTwoAngles) {
  // A gauge writes (angle, y, z) after reading its own Euler angles: y and z must hold.
  Quaternion q = Quaternion::Euler(0, 15, 25);
  // Each pass starts from the rotation the previous one wrote, so a drift in y or z would build up
  // over the loop.
  for (float angle : {-50.0f, 0.0f, 20.0f, 50.0f}) {
    Vector3 e = q.eulerAngles();
    q = Quaternion::Euler(angle, e.y, e.z);
    Vector3 back = q.eulerAngles();
    EXPECT_NEAR(back.y, 15, 1e-3f);
    EXPECT_NEAR(back.z, 25, 1e-3f);
    // Shifting both sides by 360 and wrapping makes -50 and its reading of 310 compare as equal.
    EXPECT_NEAR(std::fmod(back.x + 360.0f, 360.0f), std::fmod(angle + 360.0f, 360.0f), 1e-3f);
  }
}

// A horizontal direction is used first so that up can stay exactly up. A zero direction falls back
// to identity, and for a vertical one only the forward axis is checked.
TEST(MathTest, LookRotationFacesForwardWithUpHint) {
  Vector3 f = Vector3{1, 0, 1}.normalized();
  Quaternion q = Quaternion::LookRotation(f, Vector3::up());
  ExpectNear(q * Vector3::forward(), f);
  ExpectNear(q * Vector3::up(), Vector3::up());
  ExpectSameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(MathTest, SlerpAndNlerpMeetTheirEnds) {
  Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
  ExpectSameRotation(Quaternion::Slerp(a, b, 0), a);
  ExpectSameRotation(Quaternion::Slerp(a, b, 1), b);
  ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  ExpectSameRotation(Quaternion::Lerp(a, b, 2.0f), b);  // clamped
  EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3f);
}

TEST(MathTest, VectorLerpClampsT) {
  ExpectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0});
  ExpectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, -1), {0, 0, 0});
}

// The keys are given in descending order on purpose, so evaluation may not rely on the caller
// sorting them. A quarter of the way from black to white gives 0.25.
TEST(MathTest, GradientBlendsBetweenKeysAndHoldsEnds) {
  Gradient g;
  g.SetKeys({{1.0f, Color::white()}, {0.0f, Color::black()}});
  EXPECT_EQ(g.Evaluate(-1), Color::black());
  EXPECT_EQ(g.Evaluate(2), Color::white());
  Color mid = g.Evaluate(0.25f);
  EXPECT_NEAR(mid.r, 0.25f, 1e-6f);
}

TEST(MathTest, BoundsMinMaxAndEncapsulate) {
  // The arguments are centre and full size, so min is 1 - 2/2 = 0 on x and max is 1 + 2/2 = 2.
  // Encapsulating x = -2 moves only the lower side, leaving x = 3 outside.
  Bounds b({1, 2, 3}, {2, 4, 6});
  ExpectNear(b.min(), {0, 0, 0});
  ExpectNear(b.max(), {2, 4, 6});
  b.Encapsulate(Vector3{-2, 0, 0});
  ExpectNear(b.min(), {-2, 0, 0});
  EXPECT_TRUE(b.Contains({1, 1, 1}));
  EXPECT_FALSE(b.Contains({3, 1, 1}));
}

TEST(MathTest, MatrixInverseUndoesTrs) {
  // The scale differs per axis, so an inverse that undid rotation and scale in the wrong order
  // would miss the point.
  Matrix4 m = Matrix4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
  Vector3 p{5, -6, 7};
  ExpectNear(m.InverseAffine().MultiplyPoint(m.MultiplyPoint(p)), p, 1e-3f);
}

TEST(MathTest, ToStringUsesTwoDecimals) {
  EXPECT_EQ(ToString(Vector3{1, 2.5f, -3}), "(1.00, 2.50, -3.00)");
}

}  // namespace
}  // namespace mm
