#pragma once
#include <cstdint>

namespace mm {

// The engine's one random generator (xorshift128). The game never seeds it; tests and
// the command line may.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  // Uniform in [0, 1], both ends included.
  float value();
  // Uniform between the bounds; either bound may come back.
  float Range(float a, float b);
  // a up to b - 1, so an index into n entries is Range(0, n). Returns a when b <= a.
  int Range(int a, int b);

 private:
  std::uint32_t s_[4];
};

}  // namespace mm
