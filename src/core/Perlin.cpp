#include "core/Perlin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace mm {
namespace {

// Our own fixed shuffle of 0..255, built at compile time from a plain LCG so the table is
// the same everywhere and never has to be shipped as data.
constexpr std::array<std::uint8_t, 256> MakePermutation() {
  std::array<std::uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::uint32_t s = 0x4D4D4D31u;
  for (int i = 255; i > 0; --i) {
    s = s * 1664525u + 1013904223u;
    auto j = static_cast<std::size_t>((s >> 8) % static_cast<std::uint32_t>(i + 1));
    std::uint8_t t = p[static_cast<std::size_t>(i)];
    p[static_cast<std::size_t>(i)] = p[j];
    p[j] = t;
  }
  return p;
}

constexpr std::array<std::uint8_t, 256> kPerm = MakePermutation();

int Hash(int xi, int yi) {
  return kPerm[static_cast<std::size_t>((kPerm[static_cast<std::size_t>(xi & 255)] + yi) & 255)];
}

// Eight unit gradients, 45 degrees apart.
double Grad(int h, double dx, double dy) {
  constexpr double r = 0.70710678118654752440;
  switch (h & 7) {
    case 0:
      return dx;
    case 1:
      return -dx;
    case 2:
      return dy;
    case 3:
      return -dy;
    case 4:
      return r * (dx + dy);
    case 5:
      return r * (-dx + dy);
    case 6:
      return r * (dx - dy);
    default:
      return r * (-dx - dy);
  }
}

// 6t^5 - 15t^4 + 10t^3: zero first and second derivatives at the cell edges.
double Fade(double t) {
  return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double Mix(double a, double b, double t) {
  return a + (b - a) * t;
}

// Lattice index modulo 256. Works on the floored value in double, so huge floats stay defined.
int Cell(double floored) {
  double m = std::fmod(floored, 256.0);
  if (m < 0) m += 256.0;
  return static_cast<int>(m) & 255;
}

}  // namespace

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::numeric_limits<float>::quiet_NaN();
  double fx = std::floor(static_cast<double>(x));
  double fy = std::floor(static_cast<double>(y));
  double dx = x - fx, dy = y - fy;
  int xi = Cell(fx), yi = Cell(fy);
  int xj = (xi + 1) & 255, yj = (yi + 1) & 255;

  double n00 = Grad(Hash(xi, yi), dx, dy);
  double n10 = Grad(Hash(xj, yi), dx - 1.0, dy);
  double n01 = Grad(Hash(xi, yj), dx, dy - 1.0);
  double n11 = Grad(Hash(xj, yj), dx - 1.0, dy - 1.0);
  double u = Fade(dx), v = Fade(dy);
  double raw = Mix(Mix(n00, n10, u), Mix(n01, n11, u), v);

  // With unit gradients the raw value stays within +-sqrt(1/2); stretch that onto 0..1 and
  // clamp away the last rounding.
  constexpr double kSqrt2 = 1.41421356237309504880;
  double value = 0.5 + 0.5 * kSqrt2 * raw;
  return std::clamp(static_cast<float>(value), 0.0f, 1.0f);
}

}  // namespace mm
