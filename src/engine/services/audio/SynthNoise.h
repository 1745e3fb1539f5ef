#pragma once
// The synthesiser's own noise: a small xorshift generator seeded per sound, so that making
// sounds never draws from the game's random numbers and every clip comes out the same.
#include <cstdint>

namespace mm::synth {

class SynthNoise {
 public:
  explicit SynthNoise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }  // 0..1
  float Bipolar() { return Unit() * 2 - 1; }

 private:
  std::uint32_t s_;
};

}  // namespace mm::synth
