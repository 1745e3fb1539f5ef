/*
 * Builds box, plane, cylinder, cone, sphere and capsule meshes centred on the origin, with y as
 * the axis of the round ones. Each maker adds vertices with normals and texture coordinates, joins
 * them by index into triangles and ends in Finish, which moves the mesh into a shared one.
 * AddTriangle takes the winding from the normals, so these must be right before a triangle is
 * added, while callers need not care which way round they list the corners.
 */
#include "engine/services/rendering/Primitives.h"

#include <algorithm>
#include <cmath>

namespace mm::primitives {
namespace {

std::uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Adds a triangle wound so that it faces the way its vertex normals point.
void AddTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const Vector3& pa = m.vertices[a];
  Vector3 face = Vector3::Cross(m.vertices[b] - pa, m.vertices[c] - pa);
  Vector3 wanted = m.normals[a] + m.normals[b] + m.normals[c];
  // A negative dot product means the face looks away from its normals, and swapping two corners
  // turns it round.
  if (Vector3::Dot(face, wanted) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must follow the edge of the quad, in either direction, since it is split along the
// diagonal from a to c.
void AddQuad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  AddTriangle(m, a, b, c);
  AddTriangle(m, a, c, d);
}

MeshRef Finish(Mesh& m) {
  m.RecalculateBounds();
  m.MarkChanged();
  return std::make_shared<Mesh>(std::move(m));
}

}  // namespace

MeshRef MakeBox(Vector3 size) {
  Mesh m;
  const Vector3 h = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const Vector3 normals[6] = {Vector3::right(), Vector3::left(),    Vector3::up(),
                              Vector3::down(),  Vector3::forward(), Vector3::back()};
  for (const Vector3& n : normals) {
    // u must not be parallel to n, or the cross product would be zero, so the up and down faces
    // use right instead of up.
    Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
    Vector3 v = Vector3::Cross(n, u);
    Vector3 c = Vector3::Scale(n, h);
    Vector3 su = Vector3::Scale(u, h), sv = Vector3::Scale(v, h);
    // Each face gets its own four vertices, 24 in all, because a corner shared between faces could
    // hold just one normal and the edges would shade as if rounded.
    auto a = AddVertex(m, c - su - sv, n, {0, 0});
    auto b = AddVertex(m, c + su - sv, n, {1, 0});
    auto cc = AddVertex(m, c + su + sv, n, {1, 1});
    auto d = AddVertex(m, c - su + sv, n, {0, 1});
    AddQuad(m, a, b, cc, d);
  }
  return Finish(m);
}

MeshRef MakePlane(Vector2 size, int subdivisions) {
  Mesh m;
  const int n = std::max(1, subdivisions);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
      AddVertex(m, {(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, Vector3::up(), {u, v});
    }
  // A row holds n + 1 vertices: with n 2, at(1, 2) is 2 * 3 + 1 = 7.
  auto at = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) AddQuad(m, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
  return Finish(m);
}

namespace {

// A flat disc closing a cylinder or cone at height y, facing up or down.
void AddCap(Mesh& m, float radius, float y, int segments, bool top) {
  Vector3 n = top ? Vector3::up() : Vector3::down();
  auto centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  std::uint32_t first = 0;
  // The last rim vertex repeats the place of the first, so the triangles below need no wrap at the
  // end.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments;
    float s = std::sin(a), c = std::cos(a);
    auto idx = AddVertex(m, {s * radius, y, c * radius}, n, {0.5f + 0.5f * s, 0.5f + 0.5f * c});
    if (i == 0) first = idx;
  }
  for (int i = 0; i < segments; ++i)
    AddTriangle(m, centre, first + static_cast<std::uint32_t>(i),
                first + static_cast<std::uint32_t>(i + 1));
}

}  // namespace

MeshRef MakeCylinder(float radius, float height, int segments) {
  Mesh m;
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  // The first and last columns coincide but carry u 0 and 1; sharing them would run the whole
  // texture backwards across the last segment.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments;
    Vector3 n{std::sin(a), 0, std::cos(a)};
    float u = static_cast<float>(i) / segments;
    AddVertex(m, {n.x * radius, -h, n.z * radius}, n, {u, 0});
    AddVertex(m, {n.x * radius, h, n.z * radius}, n, {u, 1});
  }
  for (int i = 0; i < segments; ++i) {
    auto a = base + static_cast<std::uint32_t>(2 * i);
    // Column i has its bottom vertex at 2i and its top one at 2i + 1, so this order walks round
    // the edge; segment 1 uses 2, 3, 5, 4.
    AddQuad(m, a, a + 1, a + 3, a + 2);
  }
  AddCap(m, radius, h, segments, true);
  AddCap(m, radius, -h, segments, false);
  return Finish(m);
}

MeshRef MakeCone(float radius, float height, int segments) {
  Mesh m;
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  // How far the side normals lean upwards: radius 1 and height 2 give 0.5, at right angles to a
  // side that goes 1 inwards for 2 up.
  const float slope = height > 0 ? radius / height : 0;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
    float am = 0.5f * (a0 + a1);
    auto side = [&](float a) { return Vector3{std::sin(a), slope, std::cos(a)}.normalized(); };
    auto p0 = AddVertex(m, {std::sin(a0) * radius, -h, std::cos(a0) * radius}, side(a0),
                        {static_cast<float>(i) / segments, 0});
    auto p1 = AddVertex(m, {std::sin(a1) * radius, -h, std::cos(a1) * radius}, side(a1),
                        {static_cast<float>(i + 1) / segments, 0});
    // The tip is repeated for each segment because its normal differs, pointing along the middle
    // of that segment.
    auto tip = AddVertex(m, {0, h, 0}, side(am), {(i + 0.5f) / segments, 1});
    AddTriangle(m, p0, p1, tip);
  }
  AddCap(m, radius, -h, segments, false);
  return Finish(m);
}

namespace {

// A sphere of latitude rings from top to bottom; with `halfCylinder` > 0 the two halves are
// pulled apart along y and joined by a straight band (a capsule).
MeshRef Revolve(int segments, int rings, float radius, float halfCylinder) {
  Mesh m;
  // rings+1 latitude lines on the sphere; a capsule splits the equator in two.
  std::vector<std::pair<float, float>> lines;  // (polar angle, y offset)
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * r / rings;
    float off = phi < kPi / 2 ? halfCylinder : -halfCylinder;
    // With rings 4 the lines lie at 0, 45, 90 twice, 135 and 180 degrees, and the quads between
    // the doubled line form the straight band.
    if (halfCylinder > 0 && rings % 2 == 0 && r == rings / 2) {
      lines.push_back({phi, halfCylinder});
      lines.push_back({phi, -halfCylinder});
      continue;
    }
    lines.push_back({phi, off});
  }
  const float totalH = 2 * (radius + halfCylinder);
  const int cols = segments + 1;
  for (auto [phi, off] : lines)
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * i / segments;
      Vector3 n{std::sin(phi) * std::sin(a), std::cos(phi), std::sin(phi) * std::cos(a)};
      Vector3 p = n * radius + Vector3{0, off, 0};
      // Texture v follows height rather than angle, from 0 at the bottom to 1 at the top.
      float v = totalH > 0 ? (p.y + totalH * 0.5f) / totalH : 0;
      AddVertex(m, p, n, {static_cast<float>(i) / segments, v});
    }
  for (size_t r = 0; r + 1 < lines.size(); ++r)
    for (int i = 0; i < segments; ++i) {
      auto a = static_cast<std::uint32_t>(r * cols + i);
      auto b = a + 1;
      auto c = static_cast<std::uint32_t>((r + 1) * cols + i + 1);
      auto d = c - 1;
      // Pole rows collapse to one point: skip the degenerate half.
      if (r == 0)
        AddTriangle(m, a, c, d);
      else if (r + 2 == lines.size())
        AddTriangle(m, a, b, d);
      else
        AddQuad(m, a, b, c, d);
    }
  return Finish(m);
}

}  // namespace

MeshRef MakeSphere(float radius, int segments, int rings) {
  return Revolve(std::max(3, segments), std::max(2, rings), radius, 0);
}

MeshRef MakeCapsule(float radius, float height, int segments, int rings) {
  rings = std::max(2, rings);
  // An odd count has no line on the equator for Revolve to split, so 5 becomes 6.
  if (rings % 2) ++rings;
  // The height includes both caps: radius 0.5 and height 2 give 0.5, a band 1 long. A height of at
  // most twice the radius gives a plain sphere of that radius.
  float halfCyl = std::max(0.0f, height * 0.5f - radius);
  return Revolve(std::max(3, segments), rings, radius, halfCyl);
}

}  // namespace mm::primitives
