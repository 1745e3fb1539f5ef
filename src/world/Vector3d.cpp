#include "world/Vector3d.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace mm {
namespace {

// Hash of one double: its bit pattern, with zeros and NaNs cut down to the exponent bits
// so that 0 and -0 (and every NaN payload) hash alike, then the two halves folded together.
std::int32_t HashDouble(double d) {
  auto bits = std::bit_cast<std::uint64_t>(d);
  if (d == 0.0 || std::isnan(d)) bits &= 0x7FF0000000000000ull;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^
                                   static_cast<std::uint32_t>(bits >> 32));
}

// Fixed notation with two decimals through std::to_chars, which never looks at the process
// locale: the text always has a decimal point and a hyphen-minus, whatever the player's
// system language. Infinities and NaNs come out as "inf", "-inf" and "nan".
void AppendFixed2(std::string& out, double v) {
  // The largest double has 309 integer digits; add the sign, the point and two decimals.
  char buf[320];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  out.append(buf, res.ptr);
}

}  // namespace

double Vector3d::magnitude() const {
  return std::sqrt(x * x + y * y + z * z);
}

Vector3d Vector3d::normalized() const {
  double m = magnitude();
  return m > 0 ? *this / m : zero();
}

double Vector3d::Distance(const Vector3d& a, const Vector3d& b) {
  return (a - b).magnitude();
}

Vector3d Vector3d::Lerp(const Vector3d& a, const Vector3d& b, double t) {
  // std::min/max would quietly turn a NaN t into 1; keep it NaN instead.
  double tc = std::isnan(t) ? t : std::max(0.0, std::min(1.0, t));
  return a + (b - a) * tc;
}

Vector3d Vector3d::Project(const Vector3d& vector, const Vector3d& onNormal) {
  double s = onNormal.sqrMagnitude();
  if (s < std::numeric_limits<double>::denorm_min()) return zero();
  return onNormal * (Dot(vector, onNormal) / s);
}

Vector3d Vector3d::ClampMagnitude(const Vector3d& vector, double maxLength) {
  if (vector.sqrMagnitude() > maxLength * maxLength) {
    double m = vector.magnitude();
    return {vector.x / m * maxLength, vector.y / m * maxLength, vector.z / m * maxLength};
  }
  return vector;
}

std::int32_t Vector3d::GetHashCode() const {
  auto hx = static_cast<std::uint32_t>(HashDouble(x));
  auto hy = static_cast<std::uint32_t>(HashDouble(y)) << 2;
  // Right shift of the signed value: sign-extending.
  auto hz = static_cast<std::uint32_t>(HashDouble(z) >> 2);
  return static_cast<std::int32_t>(hx ^ hy ^ hz);
}

std::string Vector3d::ToString() const {
  std::string s = "(";
  AppendFixed2(s, x);
  s += ", ";
  AppendFixed2(s, y);
  s += ", ";
  AppendFixed2(s, z);
  s += ')';
  return s;
}

}  // namespace mm
