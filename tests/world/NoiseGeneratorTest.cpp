/*
 * Checks the basic gradient noise and the seeded layers built on it. PerlinNoise is tested first
 * for range, lattice values, continuity, its period and extreme inputs. The later tests then use
 * it as the reference: seeded noise is a shifted sample, the three-argument form averages three
 * samples, and fractal noise is a weighted mean of octaves. The seed is shared static state, so
 * those tests run in a fixture that resets it.
 */
#include "world/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/Perlin.h"

namespace mm {
namespace {

// The seed is process-wide: every test starts and ends with it at zero.
class NoiseGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override { NoiseGenerator::seed = 0; }
  void TearDown() override { NoiseGenerator::seed = 0; }
};

TEST(PerlinNoiseTest, StaysInZeroToOneAndUsesTheRange) {
  // The two start at opposite ends of the range, so the first sample replaces both.
  float lo = 1, hi = 0;
  double sum = 0;
  int n = 0;
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 300; ++j) {
      // Fractional steps move the samples through different places inside the cells. Whole steps
      // from these whole starting values would hit lattice points alone, where the noise is 0.5.
      float x = -150.0f + i * 0.973f, y = -97.0f + j * 1.137f;
      float v = PerlinNoise(x, y);
      ASSERT_GE(v, 0.0f) << x << ", " << y;
      ASSERT_LE(v, 1.0f) << x << ", " << y;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
      ++n;
    }
  // Not a constant or a narrow band: the terrain needs the spread.
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.8f);
  EXPECT_NEAR(sum / n, 0.5, 0.03);
}

TEST(PerlinNoiseTest, IsHalfOnTheLatticeAndSmoothBetween) {
  // Gradient noise vanishes at its lattice points, and the middle of the 0 to 1 range stands for
  // zero.
  for (int i = -5; i <= 5; ++i)
    for (int j = -5; j <= 5; ++j)
      EXPECT_EQ(PerlinNoise(static_cast<float>(i), static_cast<float>(j)), 0.5f) << i << ", " << j;
  // Continuous across cell edges, negative ones included.
  for (float edge : {-3.0f, 0.0f, 7.0f}) {
    // The samples lie 0.002 apart on either side of the edge. A y of 0.37 keeps them off the
    // lattice points, where equality would prove nothing.
    float a = PerlinNoise(edge - 1e-3f, 0.37f), b = PerlinNoise(edge + 1e-3f, 0.37f);
    EXPECT_NEAR(a, b, 0.01f) << edge;
  }
  // Not flat between lattice points.
  EXPECT_NE(PerlinNoise(0.5f, 0.5f), PerlinNoise(1.5f, 0.5f));
}

TEST(PerlinNoiseTest, IsAPureFunctionAndRepeatsEvery256Units) {
  EXPECT_EQ(PerlinNoise(12.34f, -56.78f), PerlinNoise(12.34f, -56.78f));
  // One axis moves up a period and the other down: 0.25 + 256 = 256.25 and 0.75 - 256 = -255.25,
  // all exact in float.
  EXPECT_EQ(PerlinNoise(0.25f, 0.75f), PerlinNoise(256.25f, -255.25f));
}

TEST(PerlinNoiseTest, ExtremeInputs) {
  // Huge floats are whole numbers, so lattice points; no overflow on the way.
  EXPECT_EQ(PerlinNoise(3e38f, -3e38f), 0.5f);
  // 16777216 is 65536 times 256, a whole number of periods, so it must give the same value as 0.
  EXPECT_EQ(PerlinNoise(16777216.0f, 0.5f), PerlinNoise(0.0f, 0.5f));
  constexpr float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(PerlinNoise(inf, 0)));
  EXPECT_TRUE(std::isnan(PerlinNoise(0, -inf)));
  EXPECT_TRUE(std::isnan(PerlinNoise(std::numeric_limits<float>::quiet_NaN(), 0)));
}

TEST_F(NoiseGeneratorTest, NoiseAddsTheSeedAsAFloat) {
  struct Case {
    std::int32_t seed;
    double x, y;
  } cases[] = {
      {0, 1.25, -3.5}, {10, 1.25, -3.5}, {-7, 0.3, 0.7}, {16777217, 0.5, 0.5}, {10, 1e300, 0.5},
  };
  for (const auto& c : cases) {
    NoiseGenerator::seed = c.seed;
    // Float holds whole numbers exactly up to 16777216, so the seed 16777217 rounds down to that;
    // the expected value has to go through the same conversion.
    float s = static_cast<float>(c.seed);
    float want = PerlinNoise(static_cast<float>(c.x) + s, static_cast<float>(c.y) + s);
    float got = NoiseGenerator::Noise(c.x, c.y);
    // NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << c.seed;
    else
      EXPECT_EQ(got, want) << c.seed << " at " << c.x << ", " << c.y;
  }
  NoiseGenerator::seed = 10;
  EXPECT_EQ(NoiseGenerator::Noise(2.2, 3.3), PerlinNoise(12.2f, 13.3f));
}

TEST_F(NoiseGeneratorTest, SameSeedRepeatsAndAnotherSeedDiffers) {
  std::vector<float> first, again, other;
  for (auto* out : {&first, &again, &other}) {
    // The seed is set again before each series, so the second repeats the first whatever ran in
    // between.
    NoiseGenerator::seed = out == &other ? 43 : 42;
    for (int i = 0; i < 50; ++i) out->push_back(NoiseGenerator::Noise(i * 0.37, i * -0.21));
  }
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

TEST_F(NoiseGeneratorTest, ThreeDimensionalNoiseIsTheMeanOfThreePlanes) {
  NoiseGenerator::seed = 3;
  const double pts[][3] = {{0.5, 1.5, 2.25}, {-4.1, 7.7, 0}, {100.3, -0.6, 12.9}};
  for (const auto& p : pts) {
    float x = static_cast<float>(p[0]) + 3, y = static_cast<float>(p[1]) + 3,
          z = static_cast<float>(p[2]) + 3;
    // The results are compared exactly, so the order of the float additions matters here.
    float want = (PerlinNoise(x, y) + PerlinNoise(y, z) + PerlinNoise(x, z)) / 3.0f;
    EXPECT_EQ(NoiseGenerator::Noise(p[0], p[1], p[2]), want);
  }
}

TEST_F(NoiseGeneratorTest, FractalNoiseOneOctaveIsOneSample) {
  const double pts[][2] = {{10, 20}, {-33.3, 4.4}, {0, 0}};
  for (const auto& p : pts)
    EXPECT_EQ(NoiseGenerator::FractalNoise(p[0], p[1], 1, 0.5f, 2, 25),
              NoiseGenerator::Noise(p[0] / 25, p[1] / 25));
}

TEST_F(NoiseGeneratorTest, FractalNoiseWeighsOctavesByPersistence) {
  NoiseGenerator::seed = 5;
  double x = 123.4, z = -56.7;
  float scale = 30;
  float n1 = NoiseGenerator::Noise(1.0 * x / scale, 1.0 * z / scale);
  float n2 = NoiseGenerator::Noise(2.0 * x / scale, 2.0 * z / scale);
  float n3 = NoiseGenerator::Noise(4.0 * x / scale, 4.0 * z / scale);
  // Frequencies double (1, 2, 4) while weights halve (1, 0.5, 0.25). Dividing by their sum, 1.75,
  // keeps the result between 0 and 1.
  float want = (1.0f * n1 + 0.5f * n2 + 0.25f * n3) / 1.75f;
  EXPECT_EQ(NoiseGenerator::FractalNoise(x, z, 3, 0.5f, 2, scale), want);
}

TEST_F(NoiseGeneratorTest, FractalNoiseStaysInRangeOverAGrid) {
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) {
      float v = NoiseGenerator::FractalNoise(i * 17.3 - 300, j * 11.9 + 50, 4, 0.5f, 2, 40);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
    }
}

// With no octave to add, both the sum and the total weight are 0, and 0 / 0 is NaN. A zero scale
// makes the sample coordinates infinite off the origin and NaN at it, and both give NaN noise.
TEST_F(NoiseGeneratorTest, FractalNoiseEdgeCasesGiveNaN) {
  struct Case {
    const char* name;
    double x, z;
    std::int32_t octaves;
    float scale;
  } cases[] = {
      {"no octaves", 5, 5, 0, 10},
      {"negative octaves", 5, 5, -3, 10},
      {"zero scale off the origin", 5, -5, 3, 0},
      {"zero scale at the origin", 0, 0, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(std::isnan(NoiseGenerator::FractalNoise(c.x, c.z, c.octaves, 0.5f, 2, c.scale)))
        << c.name;
}

}  // namespace
}  // namespace mm
