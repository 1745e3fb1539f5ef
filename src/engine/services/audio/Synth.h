#pragma once
// The synthesiser's building blocks: time in samples, pitch, band-limited steps, envelopes,
// filters, a feedback echo, and the last stage that turns a mix into a clip.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/Math.h"
#include "engine/services/audio/SynthBuffer.h"
#include "platform/Audio.h"

namespace mm::synth {

// Mono, low rate: radio music and small effects need no more, and it keeps memory down.
inline constexpr int kSampleRate = 22050;
inline constexpr float kRate = static_cast<float>(kSampleRate);
inline constexpr float kTwoPi = 2 * kPi;

// The sample index at `seconds`.
inline long At(float seconds) {
  return std::lround(seconds * kRate);
}

// Samples in `seconds`.
inline size_t Frames(float seconds) {
  return static_cast<size_t>(std::lround(seconds * kRate));
}

inline float MidiHz(float note) {
  return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

// One-pole low-pass coefficient for a cut-off frequency.
inline float LowPassCoef(float hz) {
  return 1 - std::exp(-kTwoPi * hz / kRate);
}

// Band-limited step correction for the saw and square oscillators.
inline float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Attack, hold for the note's length, then release (seconds).
inline float Envelope(float t, float length, float attack, float release) {
  if (t < 0) return 0;
  float g = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  if (t > length) g *= std::max(0.0f, 1 - (t - length) / release);
  return g;
}

// A two-pole resonance (state-variable band-pass) at a moving centre.
struct Resonance {
  float low = 0, band = 0;
  float Step(float x, float hz, float q) {
    const float f = 2 * std::sin(kPi * std::min(hz, kRate * 0.2f) / kRate);
    low += f * band;
    const float high = x - low - band / q;
    band += f * high;
    return band;
  }
};

// A feedback echo over the ring; a few passes let the repeats wrap round the loop point.
void Echo(std::vector<float>& s, float delaySeconds, float feedback, float mix);

// DC out, a soft ceiling, and a common loudness.
void Master(std::vector<float>& s, float peakWanted);

// The buffer through Master, as a mono clip at kSampleRate.
platform::AudioClipRef MasteredClip(std::string name, SynthBuffer& b, float peak);

// DC out and a common peak level, as a mono clip at kSampleRate.
platform::AudioClipRef NormalizedClip(std::string name, std::vector<float> s, float peak);

}  // namespace mm::synth
