#include "scenes/Models.h"

#include <algorithm>
#include <cmath>

#include "core/Perlin.h"
#include "engine/services/rendering/Primitives.h"

namespace mm::models {

namespace {

float Smoothstep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

Color Scale(Color c, float k) {
  return {Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k), c.a};
}

// Adds a flat quad whose corners go round its face; it is wound to face away from `inside`.
void AddFlatQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 inside) {
  Vector3 n = Vector3::Cross(b - a, c - a).normalized();
  Vector3 centre = (a + b + c + d) * 0.25f;
  if (Vector3::Dot(n, centre - inside) < 0) {
    std::swap(b, d);
    n = -n;
  }
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (Vector3 p : {a, b, c, d}) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
  }
  m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Gives every triangle vertices of its own, so the renderer lights each face flat.
Mesh Unweld(const Mesh& src) {
  Mesh out;
  for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (int k = 0; k < 3; ++k) {
      std::uint32_t idx = src.indices[i + static_cast<size_t>(k)];
      out.vertices.push_back(src.vertices[idx]);
      out.colors.push_back(src.colors.empty() ? Color::white() : src.colors[idx]);
    }
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
  }
  return out;
}

}  // namespace

void Append(Mesh& dst, const Mesh& src, const Matrix4& xform, Color color) {
  const auto base = static_cast<std::uint32_t>(dst.vertices.size());
  for (size_t i = 0; i < src.vertices.size(); ++i) {
    dst.vertices.push_back(xform.MultiplyPoint(src.vertices[i]));
    Vector3 n = i < src.normals.size() ? src.normals[i] : Vector3::up();
    dst.normals.push_back(xform.MultiplyVector(n).normalized());
    dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vector2{});
    dst.colors.push_back(color);
  }
  for (std::uint32_t idx : src.indices) dst.indices.push_back(base + idx);
}

MeshRef Finish(Mesh&& m) {
  // Normals from the faces: right for the scaled parts too.
  m.RecalculateNormals();
  m.RecalculateBounds();
  m.MarkChanged();
  return std::make_shared<Mesh>(std::move(m));
}

// --- sand ---

namespace {

// Colour variation shared by every tile variant near the edges: periodic over one tile, so
// the colour on either side of a tile border is the same.
float SharedShade(float size, float x, float z) {
  const float k = 2 * kPi / size;
  return 0.5f * std::sin(k * x + 0.7f) * std::sin(2 * k * z + 1.9f) +
         0.3f * std::sin(3 * k * x + 2.3f) * std::sin(k * z + 0.4f) +
         0.2f * std::sin(2 * k * (x + z) + 1.1f);
}

}  // namespace

float SandTileHeight(float size, float depth, std::uint32_t variant, float x, float z) {
  const float half = size * 0.5f;
  const float edge = std::min(half - std::fabs(x), half - std::fabs(z));
  const float w = Smoothstep(0, size * 0.18f, edge);
  const float ox = 17.3f * static_cast<float>(variant) + 3.1f;
  const float oz = 41.7f * static_cast<float>(variant) + 7.9f;
  const float n1 = PerlinNoise((x + ox) / 38.0f, (z + oz) / 38.0f);
  const float n2 = PerlinNoise((x - oz) / 11.0f, (z + ox) / 11.0f);
  const float c = 0.7f * n1 + 0.3f * n2;
  return -depth * w * Smoothstep(0.38f, 0.68f, c);
}

MeshRef MakeSandTile(float size, int cells, float depth, std::uint32_t variant) {
  Mesh m;
  cells = std::max(1, cells);
  const Color sand{0.86f, 0.74f, 0.54f, 1};
  const float ox = 29.1f * static_cast<float>(variant) + 5.3f;
  const float half = size * 0.5f;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      float u = static_cast<float>(i) / cells, v = static_cast<float>(j) / cells;
      float x = (u - 0.5f) * size, z = (v - 0.5f) * size;
      float h = SandTileHeight(size, depth, variant, x, z);
      m.vertices.push_back({x, h, z});
      m.uvs.push_back({u * size / 10, v * size / 10});
      // Shade: a pattern every tile shares at its rim, the variant's own patches inside,
      // and darker sand in the hollows.
      float edge = std::min(half - std::fabs(x), half - std::fabs(z));
      float w = Smoothstep(0, size * 0.15f, edge);
      float own = PerlinNoise((x + ox) / 17.0f, (z - ox) / 17.0f) - 0.5f;
      float ripple = PerlinNoise((x - ox) / 4.0f, (z + ox) / 4.0f) - 0.5f;
      float shade = 1 + 0.07f * SharedShade(size, x, z) + w * (0.24f * own + 0.08f * ripple);
      if (depth > 0) shade *= 1 + 0.1f * h / depth;
      float red = PerlinNoise((x - ox) / 31.0f, (z + ox) / 31.0f) - 0.5f;
      Color c = Scale(sand, shade);
      c.r = Clamp01(c.r * (1 + 0.08f * w * red));
      c.b = Clamp01(c.b * (1 - 0.12f * w * red));
      m.colors.push_back(c);
    }
  auto at = [cells](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      // Wound clockwise seen from above.
      m.indices.insert(m.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  return Finish(std::move(m));
}

// --- cactus ---

MeshRef MakeCactus(float detail) {
  Mesh m;
  const float k = std::clamp(detail, 0.1f, 1.0f);
  auto sides = [k](int full, int least) {
    return std::max(least, static_cast<int>(std::lround(static_cast<float>(full) * k)));
  };
  const int trunk = sides(14, 6), arm = sides(10, 5), stacks = sides(8, 4), armStacks = sides(6, 3);
  const Color green{0.26f, 0.44f, 0.21f, 1};
  const Color light{0.32f, 0.52f, 0.25f, 1};
  auto part = [&](MeshRef src, Vector3 at, Quaternion rot, Color c) {
    Append(m, *src, Matrix4::TRS(at, rot, Vector3::one()), c);
  };
  const Quaternion up = Quaternion::identity();
  const Quaternion side = Quaternion::Euler(0, 0, 90);
  // Trunk from half a metre under the sand to 4.2 m, with a round top.
  part(primitives::MakeCylinder(0.34f, 4.7f, trunk), {0, 1.85f, 0}, up, green);
  part(primitives::MakeSphere(0.34f, trunk, stacks), {0, 4.2f, 0}, up, green);
  // Left arm: out at 1.8 m, up to 3.2 m.
  part(primitives::MakeCylinder(0.22f, 0.9f, arm), {-0.5f, 1.8f, 0}, side, light);
  part(primitives::MakeSphere(0.22f, arm, armStacks), {-0.95f, 1.8f, 0}, up, light);
  part(primitives::MakeCylinder(0.22f, 1.4f, arm), {-0.95f, 2.5f, 0}, up, light);
  part(primitives::MakeSphere(0.22f, arm, armStacks), {-0.95f, 3.2f, 0}, up, light);
  // Right arm: out at 2.5 m, up to 3.8 m.
  part(primitives::MakeCylinder(0.2f, 0.8f, arm), {0.45f, 2.5f, 0}, side, light);
  part(primitives::MakeSphere(0.2f, arm, armStacks), {0.85f, 2.5f, 0}, up, light);
  part(primitives::MakeCylinder(0.2f, 1.3f, arm), {0.85f, 3.15f, 0}, up, light);
  part(primitives::MakeSphere(0.2f, arm, armStacks), {0.85f, 3.8f, 0}, up, light);
  // Ribs: darker stripes round the trunk and arms.
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vector3& p = m.vertices[i];
    float cx = p.x < -0.6f ? -0.95f : (p.x > 0.6f ? 0.85f : 0.0f);
    float a = std::atan2(p.x - cx, p.z);
    float rib = 0.5f + 0.5f * std::cos(a * 10);
    m.colors[i] = Scale(m.colors[i], 0.85f + 0.2f * rib);
  }
  return Finish(std::move(m));
}

// --- rocks ---

MeshRef MakeRock(Vector3 size, std::uint32_t variant) {
  MeshRef sphere = primitives::MakeSphere(0.5f, 18, 12);
  Mesh m = *sphere;
  const float ox = 13.7f * static_cast<float>(variant) + 1.3f;
  const float bottom = -0.22f;  // fraction of the height kept below the centre
  for (Vector3& p : m.vertices) {
    Vector3 d = p.normalized();
    float n = PerlinNoise(d.x * 2.1f + ox, d.z * 2.1f + d.y * 1.3f - ox);
    float fine = PerlinNoise(d.x * 6.3f - ox, d.y * 6.3f + d.z * 2.0f + ox);
    float r = 0.5f * (0.78f + 0.55f * (n - 0.5f) * 2 + 0.18f * (fine - 0.5f) * 2);
    p = d * r;
    // Flat top for the mesa-like variant, flat bottom for all.
    if (variant % 3 == 0) p.y = std::min(p.y, 0.28f);
    p.y = std::max(p.y, bottom);
    p = Vector3::Scale(p, size);
  }
  // Sit the flat bottom half a metre under the sand.
  const float lift = -bottom * size.y - 0.5f;
  for (Vector3& p : m.vertices) p.y += lift;
  m.colors.assign(m.vertices.size(), Color::white());
  Mesh flat = Unweld(m);
  // Sandstone layers: each face takes the colour of the band its centre lies in.
  const Color bands[3] = {
      {0.70f, 0.43f, 0.29f, 1}, {0.80f, 0.57f, 0.40f, 1}, {0.62f, 0.37f, 0.26f, 1}};
  for (size_t i = 0; i + 2 < flat.vertices.size(); i += 3) {
    Vector3 c = (flat.vertices[i] + flat.vertices[i + 1] + flat.vertices[i + 2]) / 3.0f;
    float wobble = 0.35f * std::sin(c.x * 0.6f + ox) + 0.25f * std::sin(c.z * 0.8f);
    int band = static_cast<int>(std::floor((c.y + wobble) / 0.9f));
    Color col = bands[((band % 3) + 3) % 3];
    float grain = PerlinNoise(c.x * 0.5f + ox, c.z * 0.5f + c.y) - 0.5f;
    col = Scale(col, 1 + 0.2f * grain);
    for (size_t k = 0; k < 3; ++k) flat.colors[i + k] = col;
  }
  return Finish(std::move(flat));
}

// --- car ---

MeshRef MakeTaperedBox(Vector3 size, Vector2 topScale, float topShift) {
  Mesh m;
  const Vector3 h = size * 0.5f;
  const float tx = h.x * topScale.x, tz = h.z * topScale.y;
  const Vector3 b[4] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}};
  const Vector3 t[4] = {{-tx, h.y, -tz + topShift},
                        {tx, h.y, -tz + topShift},
                        {tx, h.y, tz + topShift},
                        {-tx, h.y, tz + topShift}};
  const Vector3 inside{0, 0, topShift * 0.5f};
  AddFlatQuad(m, b[0], b[1], b[2], b[3], inside);  // bottom
  AddFlatQuad(m, t[0], t[1], t[2], t[3], inside);  // top
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    AddFlatQuad(m, b[i], b[j], t[j], t[i], inside);
  }
  m.RecalculateBounds();
  m.MarkChanged();
  return std::make_shared<Mesh>(std::move(m));
}

MeshRef MakeCarBody(Color paint) {
  Mesh m;
  const Color glass{0.10f, 0.13f, 0.16f, 1};
  const Color trim{0.12f, 0.12f, 0.13f, 1};
  const Color chrome{0.72f, 0.72f, 0.74f, 1};
  const Color tail{0.75f, 0.06f, 0.05f, 1};
  auto box = [&](Vector3 size, Vector3 at, Color c) {
    Append(m, *primitives::MakeBox(size), Matrix4::TRS(at, Quaternion::identity(), Vector3::one()),
           c);
  };
  // Lower body, a slightly lower hood and boot line, then the cabin.
  box({1.76f, 0.42f, 4.3f}, {0, -0.02f, 0}, paint);
  box({1.7f, 0.14f, 1.25f}, {0, 0.25f, 1.45f}, paint);  // hood
  box({1.7f, 0.16f, 0.9f}, {0, 0.26f, -1.68f}, paint);  // boot
  Append(m, *MakeTaperedBox({1.62f, 0.56f, 2.1f}, {0.86f, 0.62f}, -0.12f),
         Matrix4::TRS({0, 0.46f, -0.2f}, Quaternion::identity(), Vector3::one()), glass);
  box({1.38f, 0.06f, 1.28f}, {0, 0.76f, -0.32f}, paint);  // roof
  // Pillars between the windows.
  for (float x : {-0.7f, 0.7f}) box({0.06f, 0.5f, 0.08f}, {x, 0.46f, -0.2f}, paint);
  // Bumpers, grille, sills, mirrors and tail lamps.
  box({1.82f, 0.2f, 0.2f}, {0, -0.14f, 2.17f}, trim);
  box({1.82f, 0.2f, 0.2f}, {0, -0.14f, -2.17f}, trim);
  box({0.9f, 0.16f, 0.04f}, {0, 0.08f, 2.16f}, trim);
  box({0.04f, 0.12f, 2.4f}, {-0.89f, -0.16f, 0}, trim);
  box({0.04f, 0.12f, 2.4f}, {0.89f, -0.16f, 0}, trim);
  box({0.14f, 0.1f, 0.2f}, {-0.95f, 0.36f, 0.65f}, paint);
  box({0.14f, 0.1f, 0.2f}, {0.95f, 0.36f, 0.65f}, paint);
  box({0.36f, 0.12f, 0.04f}, {-0.6f, 0.12f, -2.16f}, tail);
  box({0.36f, 0.12f, 0.04f}, {0.6f, 0.12f, -2.16f}, tail);
  box({0.4f, 0.1f, 0.02f}, {0, 0.1f, -2.16f}, chrome);  // number plate
  return Finish(std::move(m));
}

MeshRef MakeWheel(float radius, float width) {
  Mesh m;
  const Quaternion axle = Quaternion::Euler(0, 0, 90);  // the cylinder's y onto x
  const Matrix4 xf = Matrix4::TRS(Vector3::zero(), axle, Vector3::one());
  Append(m, *primitives::MakeCylinder(radius, width, 18), xf, {0.07f, 0.07f, 0.07f, 1});
  Append(m, *primitives::MakeCylinder(radius * 0.58f, width + 0.02f, 12), xf,
         {0.68f, 0.68f, 0.7f, 1});
  // A lug pattern, so the spin shows.
  for (int i = 0; i < 5; ++i) {
    float a = 2 * kPi * i / 5;
    Vector3 at{0, std::sin(a) * radius * 0.32f, std::cos(a) * radius * 0.32f};
    Append(m, *primitives::MakeCylinder(radius * 0.07f, width + 0.04f, 6),
           Matrix4::TRS(at, axle, Vector3::one()), {0.3f, 0.3f, 0.32f, 1});
  }
  return Finish(std::move(m));
}

}  // namespace mm::models
