#pragma once
// Seeded noise over the global frame, built on the engine's 2-D Perlin noise (values in
// 0..1).

#include <cstdint>

namespace mm {

class NoiseGenerator {
 public:
  NoiseGenerator() = delete;

  // Process-wide; added, as a float, to both coordinates of every 2-D sample.
  static inline std::int32_t seed = 0;

  // One sample at (float(x) + seed, float(y) + seed), summed in floats.
  static float Noise(double x, double y);
  // Mean of the samples on the (x, y), (y, z) and (x, z) planes, in that order.
  static float Noise(double x, double y, double z);
  // Weighted mean of `octaves` samples, the weight shrinking by `persistence` and the
  // frequency growing by `lacunarity` at each step. Fewer than one octave gives NaN (0 / 0);
  // a scale of 0 is plain IEEE arithmetic too and also ends in NaN, since the samples land
  // at infinity or NaN where the noise has no value.
  static float FractalNoise(double x, double z, std::int32_t octaves, float persistence,
                            float lacunarity, float scale);
};

}  // namespace mm
