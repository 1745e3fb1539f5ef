// The game's synthesised sounds: lengths, levels, and tracks that differ and loop cleanly.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/Sounds.h"

namespace mm {
namespace {

using sounds::GetGameSounds;

// The largest absolute sample, so a negative swing counts as much as a positive one; an empty clip
// gives 0.
float Peak(const platform::AudioClip& c) {
  float p = 0;
  for (float s : c.samples) p = std::max(p, std::fabs(s));
  return p;
}

// Root mean square of `count` samples starting at `from`. The sum stops at the clip's end but the
// divisor stays `count`, so a window hanging over the end would read quieter; the caller below
// passes windows that fit.
float Rms(const platform::AudioClip& c, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < c.samples.size(); ++i)
    sum += double(c.samples[i]) * c.samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

TEST(SoundsTest, ThreeStationsOfMusicalLoops) {
  const auto& g = GetGameSounds();
  ASSERT_EQ(g.stations.size(), 3u);
  for (const auto& st : g.stations) {
    EXPECT_FALSE(st.name.empty());
    ASSERT_GE(st.tracks.size(), 2u) << st.name;
    for (const auto& t : st.tracks) {
      ASSERT_TRUE(t);
      EXPECT_EQ(t->channels, 1);
      EXPECT_EQ(t->sampleRate, sounds::kSampleRate);
      EXPECT_GE(t->length(), 10.0f) << t->name;
      EXPECT_LE(t->length(), 30.0f) << t->name;
      EXPECT_LE(Peak(*t), 1.0f) << t->name;
      EXPECT_GT(Peak(*t), 0.5f) << t->name;
      // Sound throughout: every second carries music, none is silent.
      const size_t sec = static_cast<size_t>(t->sampleRate);
      // Whole seconds are measured and a shorter tail is left out, so a 10.5 s track gives ten
      // windows.
      for (size_t s = 0; s + sec <= t->samples.size(); s += sec)
        EXPECT_GT(Rms(*t, s, sec), 0.03f) << t->name << " second " << s / sec;
    }
  }
}

TEST(SoundsTest, TracksAreDistinctAndNamed) {
  const auto& g = GetGameSounds();
  std::vector<platform::AudioClipRef> all;
  for (const auto& st : g.stations)
    for (const auto& t : st.tracks) all.push_back(t);
  // Starting j after i compares each pair once, across stations as well as within one.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_NE(all[i]->name, all[j]->name);
      EXPECT_NE(all[i]->frames(), all[j]->frames()) << all[i]->name << " / " << all[j]->name;
    }
}

TEST(SoundsTest, LoopsJoinWithoutAClick) {
  const auto& g = GetGameSounds();
  std::vector<platform::AudioClipRef> loops = {g.staticLoop};
  for (const auto& st : g.stations)
    for (const auto& t : st.tracks) loops.push_back(t);
  for (const auto& c : loops) {
    // The jump from the last sample to the first is no bigger than ordinary steps inside.
    const auto& s = c->samples;
    float maxStep = 0;
    // Samples 0.1, 0.3, 0.2 have a largest inner step of 0.2; the wrap from 0.2 back to 0.1 is a
    // step of 0.1, so they would pass.
    for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), maxStep) << c->name;
  }
}

TEST(SoundsTest, EffectsAreShortAndAudible) {
  const auto& g = GetGameSounds();
  for (const auto& c : {g.tuning, g.staticLoop, g.doorOpen, g.doorClose, g.pickUp, g.refuel,
                        g.fillOil, g.drinkWater, g.eatCans, g.bandage}) {
    // Comes before the first dereference, so a clip that was not made ends the test instead of
    // crashing it.
    ASSERT_TRUE(c);
    EXPECT_GT(c->length(), 0.1f) << c->name;
    EXPECT_LE(c->length(), 3.0f) << c->name;
    EXPECT_GT(Peak(*c), 0.3f) << c->name;
    EXPECT_LE(Peak(*c), 1.0f) << c->name;
  }
  EXPECT_NEAR(g.tuning->length(), 1.4f, 0.01f);
}

TEST(SoundsTest, MadeOnceAndShared) {
  // Comparing addresses rather than contents shows that a second call returns the same object, not
  // an equal one built again.
  EXPECT_EQ(&GetGameSounds(), &GetGameSounds());
  EXPECT_EQ(GetGameSounds().tuning.get(), GetGameSounds().tuning.get());
}

}  // namespace
}  // namespace mm
