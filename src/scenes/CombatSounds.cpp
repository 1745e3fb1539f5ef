// Growls from a buzzy glottal pulse through two moving resonances with a rumble on top;
// blasts from a noise burst over a falling thump; the gun's mechanics from short clicks.
// Noise comes from a generator of its own, never the game's random numbers.
#include "scenes/CombatSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "engine/services/audio/Synth.h"
#include "engine/services/audio/SynthNoise.h"

namespace mm::sounds {

namespace {

using platform::AudioClipRef;
using synth::Frames;
using synth::kRate;
using synth::kTwoPi;
using synth::NormalizedClip;
using synth::Resonance;
using Noise = synth::SynthNoise;

struct RoarRecipe {
  const char* name;
  float length;  // seconds
  float pitch;   // Hz at the start of the growl
  float slide;   // pitch at the end, as a fraction of the start
  float formant;
  std::uint32_t seed;
};

AudioClipRef MakeRoar(const RoarRecipe& r) {
  std::vector<float> s(Frames(r.length), 0.0f);
  Noise rng(r.seed);
  Resonance mouth, throat;
  float phase = 0, breath = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float u = t / r.length;
    // Swells in, snarls, and trails off lower.
    const float env = std::min(1.0f, t / 0.12f) * std::pow(std::max(0.0f, 1 - u), 0.7f);
    const float wobble = 1 + 0.06f * std::sin(kTwoPi * 5.5f * t) + 0.03f * rng.Bipolar();
    const float hz = r.pitch * (1 + (r.slide - 1) * u) * wobble;
    phase += hz / kRate;
    if (phase >= 1) phase -= 1;
    const float pulse = phase < 0.12f ? 1.0f : -0.14f;  // a buzzy, throaty source
    breath += 0.25f * (rng.Bipolar() - breath);
    const float rumble = 0.6f + 0.4f * std::sin(kTwoPi * 28 * t);  // vocal-fold rattle
    const float src = (pulse + 0.5f * breath) * rumble;
    const float open = r.formant * (0.8f + 0.5f * std::sin(kPi * u));  // the jaw opens
    const float v = mouth.Step(src, open, 4) + 0.7f * throat.Step(src, open * 2.6f, 6);
    s[i] = v * env;
  }
  return NormalizedClip(r.name, std::move(s), 0.85f);
}

AudioClipRef MakeShot(const char* name, float body, float decay, std::uint32_t seed) {
  const float len = 0.9f;
  std::vector<float> s(Frames(len), 0.0f);
  Noise rng(seed);
  float lp = 0, lp2 = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The crack: bright noise dying fast; the boom: darker noise and a falling thump.
    const float n = rng.Bipolar();
    lp += 0.35f * (n - lp);
    lp2 += 0.05f * (lp - lp2);
    const float crack = n * std::exp(-t * 90);
    const float boom = lp2 * 3.0f * std::exp(-t * decay);
    const float thump = std::sin(kTwoPi * (body + 90 * std::exp(-t * 30)) * t) * std::exp(-t * 14);
    s[i] = 0.8f * crack + boom + 0.9f * thump;
  }
  // A soft saturation: shots are loud, never clipped.
  for (float& v : s) v = std::tanh(1.8f * v);
  return NormalizedClip(name, std::move(s), 0.95f);
}

// A metallic click at `at` seconds into `s`.
void Click(std::vector<float>& s, float at, float pitch, float amp, Noise& rng) {
  const size_t start = Frames(at);
  for (size_t i = 0; i < Frames(0.04f) && start + i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[start + i] +=
        amp * (0.6f * rng.Bipolar() + std::sin(kTwoPi * pitch * t)) * std::exp(-t * 160);
  }
}

// A slide of metal on metal from `at` for `length` seconds.
void Slide(std::vector<float>& s, float at, float length, float amp, Noise& rng) {
  const size_t start = Frames(at);
  float hp = 0;
  for (size_t i = 0; i < Frames(length) && start + i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float n = rng.Bipolar();
    const float bright = n - hp;
    hp = n;
    s[start + i] += amp * bright * std::sin(kPi * t / length);
  }
}

AudioClipRef MakeReload() {
  std::vector<float> s(Frames(1.3f), 0.0f);
  Noise rng(0x5E11u);
  // Two shells pushed into the tube, then the pump racked back and forth.
  Click(s, 0.05f, 1900, 0.6f, rng);
  Click(s, 0.09f, 900, 0.4f, rng);
  Click(s, 0.35f, 2000, 0.6f, rng);
  Click(s, 0.39f, 950, 0.4f, rng);
  Slide(s, 0.75f, 0.12f, 0.35f, rng);
  Click(s, 0.87f, 1300, 1.0f, rng);
  Slide(s, 0.98f, 0.1f, 0.35f, rng);
  Click(s, 1.08f, 1500, 1.0f, rng);
  return NormalizedClip("Shotgun Reload", std::move(s), 0.8f);
}

AudioClipRef MakeEmpty() {
  std::vector<float> s(Frames(0.18f), 0.0f);
  Noise rng(0xE397u);
  Click(s, 0.01f, 2600, 0.9f, rng);
  Click(s, 0.05f, 1200, 0.3f, rng);
  return NormalizedClip("Shotgun Empty", std::move(s), 0.6f);
}

CombatSounds MakeCombatSounds() {
  CombatSounds c;
  for (const RoarRecipe& r : {RoarRecipe{"Rabbit Roar 1", 1.4f, 95, 0.7f, 700, 0xA001u},
                              RoarRecipe{"Rabbit Roar 2", 1.0f, 130, 0.8f, 900, 0xA002u},
                              RoarRecipe{"Rabbit Roar 3", 1.8f, 75, 0.6f, 550, 0xA003u}})
    c.roars.push_back(MakeRoar(r));
  c.shots.push_back(MakeShot("Shotgun Shot 1", 55, 9, 0x5401u));
  c.shots.push_back(MakeShot("Shotgun Shot 2", 62, 11, 0x5402u));
  c.shots.push_back(MakeShot("Shotgun Shot 3", 50, 8, 0x5403u));
  c.reload = MakeReload();
  c.empty = MakeEmpty();
  return c;
}

}  // namespace

const CombatSounds& GetCombatSounds() {
  static const CombatSounds sounds = MakeCombatSounds();
  return sounds;
}

}  // namespace mm::sounds
