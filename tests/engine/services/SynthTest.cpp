// The synthesiser's building blocks: where notes land in a buffer, how a mix becomes a clip,
// and noise that repeats per seed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/services/audio/Synth.h"
#include "engine/services/audio/SynthBuffer.h"
#include "engine/services/audio/SynthNoise.h"
#include "engine/services/audio/SynthVoices.h"

namespace mm::synth {
namespace {

// Largest absolute sample value, 0 for an empty vector.
float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// Average sample value, which shows any constant offset left in a clip. The sum is kept in double
// so that rounding does not build up over many samples.
double Mean(const std::vector<float>& s) {
  double m = 0;
  for (float v : s) m += v;
  return s.empty() ? 0 : m / static_cast<double>(s.size());
}

TEST(SynthTest, RingBuffersWrapWritesWhileOthersDropThem) {
  struct Case {
    bool ring;
    long at;
    int expectIndex;  // -1: dropped
  };
  // With 10 samples, a ring folds index 10 to 0, -1 to 9 and 23 to 3. A plain buffer keeps only
  // indices 0 to 9 and drops the rest.
  for (const Case& c : {Case{true, 10, 0}, Case{true, -1, 9}, Case{true, 23, 3},
                        Case{false, 10, -1}, Case{false, -1, -1}, Case{false, 4, 4}}) {
    SynthBuffer b(10, c.ring);
    b.Add(c.at, 1.0f);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(b.samples()[static_cast<size_t>(i)], i == c.expectIndex ? 1.0f : 0.0f)
          << "ring " << c.ring << " at " << c.at << " index " << i;
  }
  SynthBuffer empty(0, true);
  empty.Add(3, 1.0f);  // nothing to wrap into: no crash, nothing written
  EXPECT_EQ(empty.size(), 0u);
}

TEST(SynthTest, NotesLandAtTheirStartAndFadeOut) {
  // Frames turns seconds into a buffer length and At turns seconds into a sample index, so the
  // ranges below hold at whatever sample rate is set.
  SynthBuffer b(Frames(1.0f), false);
  Bass(b, 0.5f, 110, 0.2f, 0.5f);
  const auto& s = b.samples();
  // Samples before the start must be exactly 0: a note may not touch the buffer early.
  for (size_t i = 0; i < static_cast<size_t>(At(0.5f)); ++i) ASSERT_EQ(s[i], 0.0f) << i;
  float during = 0;
  for (size_t i = static_cast<size_t>(At(0.5f)); i < static_cast<size_t>(At(0.7f)); ++i)
    during = std::max(during, std::fabs(s[i]));
  EXPECT_GT(during, 0.2f);
  // Held for its length plus a short release, then silent.
  for (size_t i = static_cast<size_t>(At(0.8f)); i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f) << i;
}

TEST(SynthTest, ANoteRunningPastARingsEndSoundsAtItsStart) {
  SynthBuffer b(Frames(1.0f), true);
  SynthNoise rng(7);
  Kick(b, 0.9f, 1.0f, rng);  // lasts 0.38 s
  // The kick starts at 0.9 s and runs to 1.28 s, so in a 1 s ring its last 0.28 s land at the
  // beginning. Sound is expected before 0.2 s and exact silence from 0.3 s up to 0.9 s.
  EXPECT_GT(Peak({b.samples().begin(), b.samples().begin() + At(0.2f)}), 0.01f);
  EXPECT_EQ(Peak({b.samples().begin() + At(0.3f), b.samples().begin() + At(0.9f)}), 0.0f);
}

TEST(SynthTest, ClipsComeOutMonoCentredAndAtTheWantedPeak) {
  std::vector<float> mix(Frames(0.5f));
  // The mix peaks near 2.3 and carries an offset of 0.3. The sine makes 110 full cycles and
  // averages out, so scaling alone would leave a mean of about 0.09 and fail the check below; the
  // offset has to be removed too.
  for (size_t i = 0; i < mix.size(); ++i)
    mix[i] = 0.3f + 2.0f * std::sin(kTwoPi * 220 * static_cast<float>(i) / kRate);
  SynthBuffer b(mix.size(), false);
  b.samples() = mix;
  for (const platform::AudioClipRef& c :
       {MasteredClip("Mastered", b, 0.7f), NormalizedClip("Normalized", mix, 0.7f)}) {
    ASSERT_TRUE(c);
    EXPECT_EQ(c->channels, 1) << c->name;
    EXPECT_EQ(c->sampleRate, kSampleRate) << c->name;
    EXPECT_EQ(c->samples.size(), mix.size()) << c->name;
    EXPECT_NEAR(Peak(c->samples), 0.7f, 1e-4f) << c->name;
    EXPECT_NEAR(Mean(c->samples), 0.0, 0.01) << c->name;
  }
}

// A silent mix has a peak of 0, so scaling it to the wanted peak must not divide by that. A NaN
// sample would fail the comparison with 0.
TEST(SynthTest, SilenceStaysSilentThroughTheLastStage) {
  SynthBuffer b(100, false);
  auto mastered = MasteredClip("Quiet", b, 0.8f);
  auto normalized = NormalizedClip("Quiet", std::vector<float>(100, 0.0f), 0.8f);
  for (const auto& c : {mastered, normalized}) {
    ASSERT_TRUE(c);
    for (float v : c->samples) ASSERT_EQ(v, 0.0f) << c->name;
  }
}

TEST(SynthTest, NoiseRepeatsPerSeedAndNeverSticks) {
  SynthNoise a(42), b(42), c(43), zero(0);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const float x = a.Bipolar();
    ASSERT_EQ(x, b.Bipolar());
    // c is drawn from only until the first difference, which is enough to show that another seed
    // gives another sequence.
    differs = differs || x != c.Bipolar();
    ASSERT_GE(x, -1.0f);
    ASSERT_LT(x, 1.0f);
    ASSERT_NE(zero.Next(), 0u);  // a zero seed would stay at zero for ever
  }
  EXPECT_TRUE(differs);
}

TEST(SynthTest, PitchAndEnvelope) {
  EXPECT_NEAR(MidiHz(69), 440.0f, 1e-3f);
  // Twelve semitones double the frequency: note 81 is an octave above 69, and note 57 an octave
  // below.
  EXPECT_NEAR(MidiHz(81), 880.0f, 1e-3f);
  EXPECT_NEAR(MidiHz(57), 220.0f, 1e-3f);
  struct Case {
    float t, expect;
  };
  // Attack 0.1 s, held to 1 s, released over 0.5 s.
  for (const Case& c :
       {Case{-0.1f, 0}, Case{0.05f, 0.5f}, Case{0.5f, 1}, Case{1.25f, 0.5f}, Case{2.0f, 0}})
    EXPECT_NEAR(Envelope(c.t, 1.0f, 0.1f, 0.5f), c.expect, 1e-5f) << "t " << c.t;
}

}  // namespace
}  // namespace mm::synth
