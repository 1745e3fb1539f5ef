// The soak runner plays the whole game with seeded random input: a few simulated minutes
// must pass without a log line, with the driver really driving, walking and getting back
// in, and the same seed must end in the same state.
#include "tools/soak/SoakRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace mm::soak {
namespace {

SoakResult Soak(double seconds, std::uint64_t seed) {
  SoakOptions o;
  o.seconds = seconds;
  o.seed = seed;
  SoakResult r;
  std::string error;
  EXPECT_TRUE(RunSoak(o, r, error)) << error;
  return r;
}

TEST(SoakTest, ThreeMinutesOfPlayLogNothingAndKeepObjectsAndMemoryBounded) {
  SoakResult r = Soak(180, 11);
  ASSERT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.frames, 180 * 60);
  EXPECT_NEAR(r.seconds, 180, 0.01);
  EXPECT_EQ(r.logLines, 0);
  for (const auto& [line, n] : r.lines) ADD_FAILURE() << n << " x " << line;
  const DriverCounts& c = r.counts;
  EXPECT_GT(c.drivenSeconds, 30);
  EXPECT_GT(c.walkedSeconds, 5);
  EXPECT_GE(c.entries, 1);
  EXPECT_GE(c.engineStarts, 1);
  EXPECT_GT(c.keyPresses, 0);
  EXPECT_LT(c.offRoadSeconds, c.drivenSeconds * 0.5);
  ASSERT_GE(r.samples.size(), 10u);
  for (const SoakSample& s : r.samples) {
    EXPECT_LT(s.objects, 5000u) << "at " << s.time << " s";
    EXPECT_GT(s.objects, 0u);
  }
  EXPECT_GT(r.samples.back().km, 0.1f);
}

TEST(SoakTest, TheSameSeedEndsInTheSameState) {
  SoakResult a = Soak(45, 5), b = Soak(45, 5), c = Soak(45, 6);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.counts.taps, b.counts.taps);
  EXPECT_NE(a.hash, c.hash);
}

TEST(SoakTest, AnUnknownSceneIsABadOption) {
  SoakOptions o;
  o.seconds = 1;
  o.scene = "No Such Scene";
  SoakResult r;
  std::string error;
  EXPECT_FALSE(RunSoak(o, r, error));
  EXPECT_TRUE(r.badOption);
  EXPECT_NE(error.find("No Such Scene"), std::string::npos) << error;
}

}  // namespace
}  // namespace mm::soak
