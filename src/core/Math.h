#pragma once
// Single-precision maths for the world: y is up, horizontal positions are (x, z),
// +z is forward and +x is right. A positive rotation about +y turns +z toward +x.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace mm {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  // A vector of length 1e-5 or less normalises to zero.
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  // Horizontal distance on (x, z).
  static float HorizontalDistance(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
  }
  // t is clamped to 0..1.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
  }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 Min(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  }
  static Vector3 Max(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  }
};

constexpr Vector3 operator*(float s, Vector3 v) {
  return v * s;
}

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Euler angles in degrees, applied about z, then x, then y (roll, pitch, yaw).
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  // Rotation whose forward axis is `forward` and whose up axis is as close to `up` as it can be.
  // A zero forward gives identity; a forward parallel to `up` keeps the yaw-free answer.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);  // t clamped to 0..1
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);  // normalised linear, t clamped
  static float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Angle(Quaternion a, Quaternion b);  // degrees between two rotations

  // Euler angles in degrees, each in [0, 360), for the z-x-y order above.
  Vector3 eulerAngles() const;
  Quaternion normalized() const;
  Quaternion inverse() const { return {-x, -y, -z, w}; }  // for unit quaternions

  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  constexpr bool operator==(const Quaternion&) const = default;
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static Color Lerp(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
  }
  constexpr bool operator==(const Color&) const = default;
};

// Colour keys over [0, 1], blended linearly; times outside the keys take the end colours.
struct Gradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;  // kept sorted by time by SetKeys
  void SetKeys(std::vector<Key> k);
  Color Evaluate(float t) const;
};

// Axis-aligned box.
struct Bounds {
  Vector3 center;
  Vector3 size;
  constexpr Bounds() = default;
  constexpr Bounds(Vector3 c, Vector3 s) : center(c), size(s) {}
  static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return {(mn + mx) * 0.5f, mx - mn}; }
  constexpr Vector3 extents() const { return size * 0.5f; }
  constexpr Vector3 min() const { return center - extents(); }
  constexpr Vector3 max() const { return center + extents(); }
  void Encapsulate(Vector3 p);
  void Encapsulate(const Bounds& b);
  bool Contains(Vector3 p) const;
  bool Intersects(const Bounds& b) const;
  constexpr bool operator==(const Bounds&) const = default;
};

// Column-major 4x4 matrix, as OpenGL wants it: m[col * 4 + row].
struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Matrix4 Identity() { return {}; }
  static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Matrix4 operator*(const Matrix4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;   // affine part only
  Vector3 MultiplyVector(Vector3 v) const;  // no translation
  Matrix4 InverseAffine() const;
};

// Mathf-style helpers used across the game.
inline float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
inline float LerpF(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
// Rounds half to even, as the odometer and the coordinate snap do.
inline double RoundHalfEven(double v) {
  return std::nearbyint(v);
}

std::string ToString(Vector3 v);

}  // namespace mm
