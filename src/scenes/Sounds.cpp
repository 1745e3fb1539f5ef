// The radio's tuning sweep and static and the short action sounds, made with the
// synthesiser; noise comes from its own generator, never the game's random numbers.
#include "scenes/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Math.h"
#include "engine/services/audio/Synth.h"
#include "engine/services/audio/SynthBuffer.h"
#include "engine/services/audio/SynthNoise.h"
#include "engine/services/audio/SynthVoices.h"

namespace mm::sounds {

namespace {

using platform::AudioClipRef;
using synth::At;
using synth::kRate;
using synth::kTwoPi;
using synth::LowPassCoef;
using synth::MasteredClip;
using synth::Snare;
using synth::SynthBuffer;
using Noise = synth::SynthNoise;

// --- radio noise ---

// Hiss with crackle, filtered round the ring so the loop point has no click.
AudioClipRef MakeStatic() {
  const size_t n = static_cast<size_t>(At(3.0f));
  Noise rng(0x57A71C);
  std::vector<float> white(n);
  for (float& v : white) v = rng.Bipolar();
  for (size_t k = 0; k < 90; ++k) {  // crackle: sparse pops
    size_t at = rng.Next() % n;
    float a = 0.6f + 0.8f * rng.Unit();
    for (size_t j = 0; j < 30; ++j) white[(at + j) % n] += a * std::exp(-0.25f * j) * rng.Bipolar();
  }
  SynthBuffer b(n, true);
  float lp = 0, hp = 0;
  const float a = LowPassCoef(3500), h = LowPassCoef(250);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      lp += a * (white[i] - lp);
      hp += h * (lp - hp);
      if (pass == 1) b.samples()[i] = lp - hp;
    }
  // A slow wobble, whole cycles over the loop.
  for (size_t i = 0; i < n; ++i)
    b.samples()[i] *= 0.8f + 0.2f * std::sin(kTwoPi * 2.0f * static_cast<float>(i) / n);
  return MasteredClip("Radio Static", b, 0.7f);
}

// A whistle sweeping down and up through bursts of noise, as a dial is turned.
AudioClipRef MakeTuning() {
  const float len = 1.4f;
  SynthBuffer b(static_cast<size_t>(At(len)), false);
  Noise rng(0x7E11);
  float ph = 0, lp = 0;
  const float a = LowPassCoef(2600);
  for (long i = 0; i < At(len); ++i) {
    float t = static_cast<float>(i) / kRate;
    float sweep = 1400 + 900 * std::sin(kTwoPi * 0.55f * t + 1.2f) + 180 * std::sin(kTwoPi * 7 * t);
    ph += kTwoPi * sweep / kRate;
    lp += a * (rng.Bipolar() - lp);
    float gate = 0.5f + 0.5f * std::sin(kTwoPi * 3.1f * t) * std::sin(kTwoPi * 1.3f * t + 0.4f);
    float env = std::min(1.0f, t / 0.05f) * std::min(1.0f, (len - t) / 0.2f);
    b.Add(i, env * (0.35f * std::sin(ph) * gate + 0.5f * lp * (1.2f - gate)));
  }
  return MasteredClip("Radio Tuning", b, 0.75f);
}

// --- action sounds ---

AudioClipRef MakeDoor(bool open) {
  const float len = open ? 0.9f : 0.55f;
  SynthBuffer b(static_cast<size_t>(At(len)), false);
  Noise rng(open ? 0xD001u : 0xD002u);
  if (open) {
    // A hinge creak: a buzzy tone whose pitch wanders, through a resonance.
    float ph = 0, lp = 0;
    const float a = LowPassCoef(1800);
    for (long i = 0; i < At(0.75f); ++i) {
      float t = static_cast<float>(i) / kRate;
      float f = 210 + 90 * std::sin(kTwoPi * 1.1f * t) + 25 * rng.Bipolar();
      ph += f / kRate;
      if (ph >= 1) ph -= 1;
      float x = ph < 0.15f ? 1.0f : -0.15f;  // narrow pulses: a scraping buzz
      lp += a * (x - lp);
      float env = std::min(1.0f, t / 0.08f) * std::max(0.0f, 1 - t / 0.75f);
      b.Add(At(0.08f) + i, lp * env * 0.6f);
    }
  } else {
    // A thud of the door on its frame.
    for (long i = 0; i < At(0.4f); ++i) {
      float t = static_cast<float>(i) / kRate;
      float x = std::sin(kTwoPi * (70 + 40 * std::exp(-t * 20)) * t) * std::exp(-t * 12);
      b.Add(i, x * 0.9f);
    }
    Snare(b, 0, 0.3f, rng, 40);
  }
  // The latch.
  const float latchAt = open ? 0.02f : 0.06f;
  for (long i = 0; i < At(0.03f); ++i) {
    float t = static_cast<float>(i) / kRate;
    b.Add(At(latchAt) + i,
          (0.5f * rng.Bipolar() + std::sin(kTwoPi * 2400 * t)) * 0.4f * std::exp(-t * 180));
  }
  return MasteredClip(open ? "Door Open" : "Door Close", b, 0.8f);
}

AudioClipRef MakePickUp() {
  const float len = 0.3f;
  SynthBuffer b(static_cast<size_t>(At(len)), false);
  Noise rng(0x91C0);
  float lp = 0;
  const float a = LowPassCoef(4000);
  for (long i = 0; i < At(len); ++i) {
    float t = static_cast<float>(i) / kRate;
    lp += a * (rng.Bipolar() - lp);
    float rustle = lp * std::exp(-t * 22) * 0.5f;
    float knock = std::sin(kTwoPi * (320 + 200 * std::exp(-t * 40)) * t) * std::exp(-t * 30);
    b.Add(i, rustle + 0.6f * knock);
  }
  return MasteredClip("Pick Up", b, 0.7f);
}

// Liquid: bubbles, short rising sine chirps at random moments over a bed of splash noise.
AudioClipRef MakeLiquid(const char* name, float len, float bubblesPerSecond, float pitch,
                        std::uint32_t seed) {
  SynthBuffer b(static_cast<size_t>(At(len)), false);
  Noise rng(seed);
  float lp = 0;
  const float a = LowPassCoef(1200);
  for (long i = 0; i < At(len); ++i) {
    float t = static_cast<float>(i) / kRate;
    lp += a * (rng.Bipolar() - lp);
    float env = std::min(1.0f, t / 0.1f) * std::min(1.0f, (len - t) / 0.25f);
    b.Add(i, lp * 0.35f * env);
  }
  const int count = static_cast<int>(bubblesPerSecond * len);
  for (int k = 0; k < count; ++k) {
    float at = rng.Unit() * (len - 0.1f);
    float f0 = pitch * (0.7f + 0.6f * rng.Unit());
    float amp = 0.2f + 0.3f * rng.Unit();
    for (long i = 0; i < At(0.06f); ++i) {
      float t = static_cast<float>(i) / kRate;
      float f = f0 * (1 + 6 * t);  // a bubble's pitch rises as it closes
      b.Add(At(at) + i, amp * std::sin(kTwoPi * f * t) * std::exp(-t * 45));
    }
  }
  return MasteredClip(name, b, 0.7f);
}

AudioClipRef MakeDrink() {
  const float len = 1.5f;
  SynthBuffer b(static_cast<size_t>(At(len)), false);
  for (int g = 0; g < 3; ++g) {
    float at = 0.1f + g * 0.45f;
    for (long i = 0; i < At(0.22f); ++i) {
      float t = static_cast<float>(i) / kRate;
      float f = 140 + 260 * t;  // a gulp: a low tone sliding up
      float env = std::sin(kPi * t / 0.22f);
      b.Add(At(at) + i, std::sin(kTwoPi * f * t) * env * 0.8f);
    }
  }
  return MasteredClip("Drink Water", b, 0.7f);
}

AudioClipRef MakeEat() {
  const float len = 1.6f;
  SynthBuffer b(static_cast<size_t>(At(len)), false);
  Noise rng(0xEA75);
  // The ring pull, then a hiss of air.
  for (long i = 0; i < At(0.25f); ++i) {
    float t = static_cast<float>(i) / kRate;
    b.Add(i, (std::sin(kTwoPi * 3100 * t) * std::exp(-t * 90) +
              0.3f * rng.Bipolar() * std::exp(-t * 14)) *
                 0.7f);
  }
  // Chewing: soft crunchy bursts.
  for (int c = 0; c < 5; ++c) {
    float at = 0.45f + c * 0.22f;
    float lp = 0;
    for (long i = 0; i < At(0.12f); ++i) {
      float t = static_cast<float>(i) / kRate;
      lp += 0.3f * (rng.Bipolar() - lp);
      b.Add(At(at) + i, lp * std::sin(kPi * t / 0.12f) * 0.8f);
    }
  }
  return MasteredClip("Eat Cans", b, 0.7f);
}

AudioClipRef MakeBandage() {
  const float len = 1.2f;
  SynthBuffer b(static_cast<size_t>(At(len)), false);
  Noise rng(0xBA4D);
  float hp = 0;
  for (long i = 0; i < At(len); ++i) {
    float t = static_cast<float>(i) / kRate;
    float w = rng.Bipolar();
    float x = w - hp;  // bright, papery noise
    hp = w;
    // A tear, then rustling wraps.
    float tear = t < 0.35f ? std::min(1.0f, t / 0.02f) * (0.6f + 0.4f * rng.Unit()) : 0.0f;
    float wraps = t >= 0.4f ? 0.35f * (0.5f + 0.5f * std::sin(kTwoPi * 3 * t)) : 0.0f;
    b.Add(i, x * (tear + wraps) * std::min(1.0f, (len - t) / 0.1f));
  }
  return MasteredClip("Bandage", b, 0.6f);
}

GameSounds MakeGameSounds() {
  GameSounds g;
  g.stations = MakeStations();
  g.tuning = MakeTuning();
  g.staticLoop = MakeStatic();
  g.doorOpen = MakeDoor(true);
  g.doorClose = MakeDoor(false);
  g.pickUp = MakePickUp();
  g.refuel = MakeLiquid("Refuel", 2.0f, 26, 520, 0xF0E1);
  g.fillOil = MakeLiquid("Fill Oil", 2.0f, 9, 260, 0x011);
  g.drinkWater = MakeDrink();
  g.eatCans = MakeEat();
  g.bandage = MakeBandage();
  return g;
}

}  // namespace

const GameSounds& GetGameSounds() {
  static const GameSounds sounds = MakeGameSounds();
  return sounds;
}

}  // namespace mm::sounds
