/*
 * Renders notes and drum hits sample by sample and adds them into the caller's SynthBuffer, so
 * overlapping voices sum and the buffer deals with positions past its end. Oscillator and filter
 * state lives in locals, so calls share only the buffer and, where noise is used, the generator.
 * That generator moves on with each draw, so reordering the calls that use it changes their sound.
 */
#include "engine/services/audio/SynthVoices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/services/audio/Synth.h"

namespace mm::synth {

void Pluck(SynthBuffer& b, float start, float freq, float length, float amp, SynthNoise& rng,
           float brightness) {
  const float delay = kRate / freq - 0.5f;  // the averaging filter adds half a sample
  // Whole samples go into the line and the rest into the all-pass: at 440 Hz delay is about 49.61,
  // so period is 49, frac 0.61 and c 0.24. Taking 0.1 off first keeps frac from nearing 0, where c
  // would approach 1 and the filter would ring.
  int period = std::max(2, static_cast<int>(std::floor(delay - 0.1f)));
  float frac = delay - period;
  const float c = (1 - frac) / (1 + frac);
  std::vector<float> line(static_cast<size_t>(period));
  float lp = 0;
  for (float& v : line) {
    lp += (0.3f + 0.7f * brightness) * (rng.Bipolar() - lp);  // a softer pick is darker
    v = lp;
  }
  const long s0 = At(start);
  const long n = At(length + 0.1f);  // a string plucked again is damped first
  const float decay = 0.9965f;
  float apX = 0, apY = 0;
  size_t idx = 0;
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    size_t nx = (idx + 1) % line.size();
    float cur = line[idx];
    // The sample is sounded before its slot is overwritten with the filtered value for the next
    // round trip. Averaging it with its neighbour wears the high partials down fastest.
    b.Add(s0 + i, cur * amp * Envelope(t, length, 0.0f, 0.1f));
    float avg = 0.5f * (cur + line[nx]);
    float ap = c * avg + apX - c * apY;
    apX = avg;
    apY = ap;
    line[idx] = ap * decay;
    idx = nx;
  }
}

void Saw(SynthBuffer& b, float start, float freq, float length, float amp, float cutoff,
         float attack, float release, float detuneCents) {
  const float f[2] = {freq * std::pow(2.0f, detuneCents / 1200),
                      freq * std::pow(2.0f, -detuneCents / 1200)};
  // Different starting phases keep the two saws from starting in step.
  float ph[2] = {0, 0.37f};
  float lp1 = 0, lp2 = 0;
  const float a = LowPassCoef(cutoff);
  const long s0 = At(start);
  const long n = At(length + release);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = 0;
    for (int k = 0; k < 2; ++k) {
      float dt = f[k] / kRate;
      x += 2 * ph[k] - 1 - PolyBlep(ph[k], dt);
      ph[k] += dt;
      if (ph[k] >= 1) ph[k] -= 1;
    }
    lp1 += a * (x * 0.5f - lp1);
    lp2 += a * (lp1 - lp2);
    b.Add(s0 + i, lp2 * amp * Envelope(t, length, attack, release));
  }
}

void Square(SynthBuffer& b, float start, float freq, float length, float amp, float cutoff) {
  float ph = 0, lp = 0;
  const float a = LowPassCoef(cutoff);
  const long s0 = At(start);
  const long n = At(length + 0.12f);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    // Vibrato of 0.4 per cent either way, faded in over the first quarter second.
    float vib = 1 + 0.004f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t * 4);
    float dt = freq * vib / kRate;
    // The upward step at phase 0 adds its correction and the downward one at 0.5 subtracts it,
    // with the phase moved by half a cycle to find it.
    float x = (ph < 0.5f ? 1.0f : -1.0f) + PolyBlep(ph, dt) - PolyBlep(std::fmod(ph + 0.5f, 1), dt);
    ph += dt;
    if (ph >= 1) ph -= 1;
    lp += a * (x - lp);
    b.Add(s0 + i, lp * amp * Envelope(t, length, 0.012f, 0.12f));
  }
}

void Organ(SynthBuffer& b, float start, float freq, float length, float amp) {
  const float w[4] = {0.6f, 0.32f, 0.16f, 0.08f};
  const long s0 = At(start);
  const long n = At(length + 0.08f);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = 0;
    for (int h = 0; h < 4; ++h) x += w[h] * std::sin(kTwoPi * freq * (h + 1) * t);
    // Swings the level between 0.88 and 1.
    float trem = 1 - 0.12f * (0.5f + 0.5f * std::sin(kTwoPi * 6.2f * t));
    b.Add(s0 + i, x * trem * amp * Envelope(t, length, 0.008f, 0.07f));
  }
}

void Bass(SynthBuffer& b, float start, float freq, float length, float amp) {
  const long s0 = At(start);
  const long n = At(length + 0.05f);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = std::sin(kTwoPi * freq * t) + 0.25f * std::sin(kTwoPi * 2 * freq * t);
    float env = Envelope(t, length, 0.004f, 0.05f) * (0.65f + 0.35f * std::exp(-t * 6));
    b.Add(s0 + i, std::tanh(1.5f * x) * amp * env);
  }
}

void Kick(SynthBuffer& b, float start, float amp, SynthNoise& rng) {
  const long s0 = At(start);
  const long n = At(0.38f);
  float ph = 0;
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float f = 44 + 80 * std::exp(-t * 32);
    // The pitch falls from 124 Hz towards 44 Hz, so the phase is summed step by step; the sine of
    // the current f times t would give a different pitch curve.
    ph += kTwoPi * f / kRate;
    float x = std::sin(ph) * std::exp(-t * 8.5f);
    if (t < 0.004f) x += 0.4f * rng.Bipolar() * (1 - t / 0.004f);
    b.Add(s0 + i, x * amp);
  }
}

void Snare(SynthBuffer& b, float start, float amp, SynthNoise& rng, float decay) {
  const long s0 = At(start);
  // At the default decay of 18 the noise is down to about 0.5 per cent after 0.3 s, so the cut is
  // hardly heard; a much smaller decay would end abruptly.
  const long n = At(0.3f);
  float prev = 0, lp = 0;
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float w = rng.Bipolar();
    lp += 0.5f * (w - lp);
    float hp = w - prev * 0.6f;
    prev = w;
    float x = (0.55f * hp + 0.3f * lp) * std::exp(-t * decay) +
              0.45f * std::sin(kTwoPi * 188 * t) * std::exp(-t * 28);
    b.Add(s0 + i, x * amp);
  }
}

void Hat(SynthBuffer& b, float start, float amp, SynthNoise& rng, bool open) {
  const long s0 = At(start);
  const long n = At(open ? 0.3f : 0.07f);
  float p1 = 0, p2 = 0;
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float w = rng.Bipolar();
    float d1 = w - p1;  // two differences: only the hiss is left
    p1 = w;
    float d2 = d1 - p2;
    p2 = d1;
    // Two differences of noise within plus or minus 1 can reach 4, and the 0.25 brings that back
    // to 1.
    b.Add(s0 + i, d2 * 0.25f * amp * std::exp(-t * (open ? 11.0f : 65.0f)));
  }
}
}  // namespace mm::synth
