#pragma once
// A 3-vector of doubles for positions in the global frame, far from the engine's origin
// where floats run out of precision. Mirrors the engine's Vector3 arithmetic.

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/Math.h"

namespace mm {

struct Vector3d {
  double x = 0, y = 0, z = 0;

  constexpr Vector3d() = default;
  constexpr Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  // Widening from the engine's floats is exact, but still spelled out at the call site.
  constexpr explicit Vector3d(Vector3 v) : x(v.x), y(v.y), z(v.z) {}
  // Each component rounds to the nearest float.
  constexpr explicit operator Vector3() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }

  static constexpr Vector3d zero() { return {0, 0, 0}; }
  static constexpr Vector3d one() { return {1, 1, 1}; }
  static constexpr Vector3d up() { return {0, 1, 0}; }
  static constexpr Vector3d down() { return {0, -1, 0}; }
  static constexpr Vector3d forward() { return {0, 0, 1}; }
  static constexpr Vector3d back() { return {0, 0, -1}; }
  static constexpr Vector3d right() { return {1, 0, 0}; }
  static constexpr Vector3d left() { return {-1, 0, 0}; }

  double magnitude() const;
  constexpr double sqrMagnitude() const { return x * x + y * y + z * z; }
  // Zero (or NaN) length gives the zero vector.
  Vector3d normalized() const;
  // The horizontal part: (x, 0, z).
  constexpr Vector3d noy() const { return {x, 0, z}; }

  constexpr Vector3d operator+(const Vector3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3d operator-(const Vector3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3d operator-() const { return {-x, -y, -z}; }
  // Scaling takes the vector on the left only.
  constexpr Vector3d operator*(double d) const { return {x * d, y * d, z * d}; }
  constexpr Vector3d operator/(double d) const { return {x / d, y / d, z / d}; }

  static constexpr double Dot(const Vector3d& a, const Vector3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  static constexpr Vector3d Cross(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static double Distance(const Vector3d& a, const Vector3d& b);
  // t is clamped to 0..1; a NaN t stays NaN and so does the result.
  static Vector3d Lerp(const Vector3d& a, const Vector3d& b, double t);
  static constexpr Vector3d LerpUnclamped(const Vector3d& a, const Vector3d& b, double t) {
    return a + (b - a) * t;
  }
  // Projection onto the line of onNormal; a zero onNormal gives the zero vector.
  static Vector3d Project(const Vector3d& vector, const Vector3d& onNormal);
  // Shortens vector to maxLength when it is longer; shorter vectors come back unchanged.
  static Vector3d ClampMagnitude(const Vector3d& vector, double maxLength);

  // Exact component-wise comparison: NaN never matches, 0 matches -0. There is deliberately
  // no operator==, so callers choose between this and a tolerance of their own.
  constexpr bool Equals(const Vector3d& o) const { return x == o.x && y == o.y && z == o.z; }
  // Anything that is not a Vector3d (an engine Vector3, nullptr, ...) is never equal.
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Vector3d>) constexpr bool Equals(
      const T&) const {
    return false;
  }
  // Same hash for values that Equals calls equal (0 and -0 alike, every NaN alike).
  std::int32_t GetHashCode() const;
  // "(x, y, z)" with two decimals each, e.g. "(1.00, 2.50, -3.00)".
  std::string ToString() const;
};

// Mixed arithmetic with the engine's floats: the float vector is widened first.
constexpr Vector3d operator+(const Vector3d& a, Vector3 v) {
  return a + Vector3d(v);
}
constexpr Vector3d operator+(Vector3 v, const Vector3d& a) {
  return Vector3d(v) + a;
}
constexpr Vector3d operator-(const Vector3d& a, Vector3 v) {
  return a - Vector3d(v);
}
constexpr Vector3d operator-(Vector3 v, const Vector3d& a) {
  return Vector3d(v) - a;
}

}  // namespace mm
