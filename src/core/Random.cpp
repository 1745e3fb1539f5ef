/*
 * Expands one 64-bit seed into four words of state, which NextU32 shifts along by one word per
 * draw; the float and integer ranges are all built on those draws.
 */
#include "core/Random.h"

namespace mm {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  std::uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32) | 1u;  // never all zero
}

std::uint32_t Random::NextU32() {
  std::uint32_t t = s_[0] ^ (s_[0] << 11);
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
  return s_[3];
}

float Random::value() {
  // 24 bits over 2^24 - 1 steps: 0 and 1 are both reachable and exact.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) {
  float t = value();
  // Returns b itself, since a + (b - a) can round to a slightly different float.
  if (t >= 1.0f) return b;
  return a + (b - a) * t;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Widened to 64 bits because b - a can overflow int. For a = -2, b = 3 the span is 5, the
  // remainder 0 to 4 and the result -2 to 2.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) << 32) | NextU32();
  return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

}  // namespace mm
