/*
 * Samples seeded Perlin noise singly, averaged over three planes, or summed over octaves; the seed
 * is read at each sample, so changing it shifts later results.
 */
#include "world/NoiseGenerator.h"

#include "core/Perlin.h"

namespace mm {

float NoiseGenerator::Noise(double x, double y) {
  float s = static_cast<float>(seed);
  return PerlinNoise(static_cast<float>(x) + s, static_cast<float>(y) + s);
}

float NoiseGenerator::Noise(double x, double y, double z) {
  float s = static_cast<float>(seed);
  float xs = static_cast<float>(x) + s;
  float ys = static_cast<float>(y) + s;
  float zs = static_cast<float>(z) + s;
  float xy = PerlinNoise(xs, ys);
  float yz = PerlinNoise(ys, zs);
  float xz = PerlinNoise(xs, zs);
  return (xy + yz + xz) / 3.0f;
}

float NoiseGenerator::FractalNoise(double x, double z, std::int32_t octaves, float persistence,
                                   float lacunarity, float scale) {
  // Dividing by the total weight undoes the growth of the sum: three octaves with a persistence of
  // 0.5 weigh 1, 0.5 and 0.25, so the sum is divided by 1.75.
  float amplitude = 1, frequency = 1, sum = 0, total = 0;
  for (std::int32_t i = 0; i < octaves; ++i) {
    double f = frequency, sc = scale;
    sum += amplitude * Noise(f * x / sc, f * z / sc);
    total += amplitude;
    amplitude *= persistence;
    frequency *= lacunarity;
  }
  return sum / total;
}

}  // namespace mm
