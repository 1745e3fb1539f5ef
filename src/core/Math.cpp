/*
 * Does the arithmetic for rotations, colour gradients, boxes and 4x4 matrices. Matrices act on
 * column vectors, so translation sits in column 3 and the right-hand factor of a product applies
 * first. Rotations cross between quaternions and 3x3 matrices through ToMat3 and FromMat3; ToMat3
 * holds only for unit length, so its callers normalize first. Degenerate input, such as a zero
 * axis or a singular matrix, yields a fallback value and no error.
 */
#include "core/Math.h"

#include <charconv>

namespace mm {

namespace {

// Rotation matrix rows of a unit quaternion.
struct Mat3 {
  float m[3][3];
};

Mat3 ToMat3(Quaternion q) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
           {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
           {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}

// Each branch solves for one large component first, because s is four times that component and
// divides the others. A half turn about x has diagonal (1, -1, -1) and trace -1: the x branch gets
// s = 4 and x = 1, where the trace formula would divide by zero.
Quaternion FromMat3(const Mat3& r) {
  const auto& m = r.m;
  float trace = m[0][0] + m[1][1] + m[2][2];
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  return q.normalized();
}

float WrapDegrees(float d) {
  // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added; this keeps the result
  // below 360.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  float len = axis.magnitude();
  if (len <= 1e-5f) return identity();
  axis = axis / len;
  // A quaternion holds half the angle: 90 degrees about y gives (0, 0.707, 0, 0.707).
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // z first, then x, then y: q = qy * qx * qz.
  float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
  Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  Mat3 r = ToMat3(normalized());
  const auto& m = r.m;
  // For the y, x, z order used by Euler, entry [1][2] is minus the sine of the pitch. Rounding can
  // carry it just past 1, where asin would return NaN.
  float sx = std::clamp(-m[1][2], -1.0f, 1.0f);
  float ex, ey, ez;
  if (std::fabs(sx) < 0.9999999f) {
    ex = std::asin(sx);
    ey = std::atan2(m[0][2], m[2][2]);
    ez = std::atan2(m[1][0], m[1][1]);
  } else {
    // Gimbal lock: pitch is +-90 degrees, so yaw and roll turn about one axis; keep roll at 0.
    ex = sx > 0 ? kPi / 2 : -kPi / 2;
    ey = std::atan2(-m[2][0], m[0][0]);
    ez = 0;
  }
  return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quaternion Quaternion::normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-12f) return identity();
  return {x / len, y / len, z / len, w / len};
}

// Equals q * v * inverse(q), for a unit quaternion only; any other length distorts the result.
// With 90 degrees about y and v = (0, 0, 1), t is (1.414, 0, 0) and the sum is (1, 0, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.magnitude() <= 1e-5f) {
    // Looking straight along the up hint: choose the right axis that keeps yaw at zero.
    r = Vector3::right();
  }
  r = r.normalized();
  // The up hint need not be perpendicular to forward; this replaces it with one that is, so the
  // three columns form a true rotation.
  Vector3 u = Vector3::Cross(f, r);
  Mat3 m{{{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}}};
  return FromMat3(m);
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations make sin(theta) close to zero, so the division below would lose
  // precision. A straight blend is close enough at this distance.
  if (d > 0.9995f) {
    Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                 a.w + (b.w - a.w) * t};
    return q.normalized();
  }
  float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
  float s = std::sin(theta);
  // Weights for constant turning speed. A t outside 0..1 carries the turn on past a or b, which
  // Slerp prevents by clamping.
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb}
      .normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}

// Follows the same path as Slerp without the trigonometry, but its turning speed varies along the
// way.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, so the angle lies in 0..180. The dot product is
  // the cosine of half the angle: 0.7071 gives 45, doubled to 90.
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

void Gradient::SetKeys(std::vector<Key> k) {
  // Evaluate relies on this order. Being stable, the sort keeps keys of equal time as given, which
  // allows a hard colour step: with keys at 0, 0.5, 0.5 and 1, t = 0.5 returns the first of the
  // pair and a slightly larger t blends from the second.
  std::stable_sort(k.begin(), k.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  keys = std::move(k);
}

Color Gradient::Evaluate(float t) const {
  if (keys.empty()) return Color::white();
  // Written as a negation so that a NaN t also ends here, with the first colour.
  if (!(t > keys.front().time)) return keys.front().color;
  if (!(t < keys.back().time)) return keys.back().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      float span = b.time - a.time;
      return Color::Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1.0f);
    }
  }
  return keys.back().color;
}

// The old box stays part of the result, so start from a box at the first point; one placed
// elsewhere would be included too.
void Bounds::Encapsulate(Vector3 p) {
  *this = FromMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
  *this = FromMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max()));
}

bool Bounds::Contains(Vector3 p) const {
  Vector3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

// Boxes that only touch count as intersecting; a gap on one axis is enough to separate them.
bool Bounds::Intersects(const Bounds& b) const {
  Vector3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z &&
         a1.z >= b0.z;
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Mat3 rm = ToMat3(r.normalized());
  Matrix4 out;
  for (int row = 0; row < 3; ++row) {
    // Each column is scaled by its own axis, so scale applies first, then rotation, then
    // translation.
    out.at(row, 0) = rm.m[row][0] * s.x;
    out.at(row, 1) = rm.m[row][1] * s.y;
    out.at(row, 2) = rm.m[row][2] * s.z;
    out.at(row, 3) = row == 0 ? t.x : row == 1 ? t.y : t.z;
  }
  out.at(3, 0) = out.at(3, 1) = out.at(3, 2) = 0;
  out.at(3, 3) = 1;
  return out;
}

// The view looks down -z, and depth runs from -1 at nearZ to 1 at farZ after division by w. With
// near 1 and far 3 the entries are -2 and -3: z = -1 gives -1 / 1, z = -3 gives 3 / 3. nearZ and
// farZ must differ.
Matrix4 Matrix4::Perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
  float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  Matrix4 p;
  for (float& v : p.m) v = 0;
  p.at(0, 0) = f / aspect;
  p.at(1, 1) = f;
  p.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
  p.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
  p.at(3, 2) = -1;
  return p;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

// Ignores the bottom row and never divides by w, so it suits TRS matrices but not Perspective
// ones.
Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out translation, as directions need; scale still changes the length.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4 Matrix4::InverseAffine() const {
  // Inverse of the 3x3 part by cofactors, then the translation.
  float a = at(0, 0), b = at(0, 1), c = at(0, 2);
  float d = at(1, 0), e = at(1, 1), f = at(1, 2);
  float g = at(2, 0), h = at(2, 1), i = at(2, 2);
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  Matrix4 r;
  // A zero scale on one axis leaves nothing to invert, and the caller gets a default Matrix4
  // without notice. Very small scales end here too: 1e-7 on all axes has determinant 1e-21.
  if (std::fabs(det) < 1e-20f) return r;
  float inv = 1.0f / det;
  r.at(0, 0) = (e * i - f * h) * inv;
  r.at(0, 1) = (c * h - b * i) * inv;
  r.at(0, 2) = (b * f - c * e) * inv;
  r.at(1, 0) = (f * g - d * i) * inv;
  r.at(1, 1) = (a * i - c * g) * inv;
  r.at(1, 2) = (c * d - a * f) * inv;
  r.at(2, 0) = (d * h - e * g) * inv;
  r.at(2, 1) = (b * g - a * h) * inv;
  r.at(2, 2) = (a * e - b * d) * inv;
  Vector3 t{at(0, 3), at(1, 3), at(2, 3)};
  // Undoing p = M * x + t gives x = inverse(M) * p - inverse(M) * t. For scale 2 and translation 4
  // the inverse is 0.5 and -2, taking 6 back to 1.
  Vector3 it = r.MultiplyVector(t);
  r.at(0, 3) = -it.x;
  r.at(1, 3) = -it.y;
  r.at(2, 3) = -it.z;
  return r;
}

// Decimal point and hyphen-minus whatever the process locale is.
std::string ToString(Vector3 v) {
  std::string out = "(";
  const float parts[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i) {
    // The largest float needs 39 digits, a sign, the point and two decimals, so 64 characters
    // suffice.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, parts[i], std::chars_format::fixed, 2);
    out.append(buf, r.ptr);
    out += i < 2 ? ", " : ")";
  }
  return out;
}

}  // namespace mm
