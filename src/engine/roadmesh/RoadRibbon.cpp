#include "engine/roadmesh/RoadRibbon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mm::roadmesh {

namespace {

// Shorter segments than this have no usable direction and are skipped.
constexpr float kMinSegment = 1e-3f;
// Steps of the walk along a segment that picks its cross-sections.
constexpr int kFineSteps = 48;

Vector3 Flat(Vector3 v) {
  return {v.x, 0, v.z};
}

float FlatLength(Vector3 v) {
  return std::sqrt(v.x * v.x + v.z * v.z);
}

// Right of a horizontal heading (dx, dz) is (dz, -dx): +z has +x on its right.
Vector3 RightOf(Vector3 heading) {
  Vector3 h = Flat(heading);
  float len = FlatLength(h);
  if (!(len > 1e-6f)) return Vector3::zero();
  return {h.z / len, 0, -h.x / len};
}

float HeadingTurnDegrees(Vector3 a, Vector3 b) {
  float cross = a.x * b.z - a.z * b.x;
  float dot = a.x * b.x + a.z * b.z;
  return std::fabs(std::atan2(cross, dot)) * kRad2Deg;
}

// A band of the cross-section: from offset a to offset b (metres to the right of the
// centre line) at heights ha and hb above the markers, in one colour.
struct Band {
  float a, b, ha, hb;
  Color color;
};

std::vector<Band> Bands(const platform::RoadType& t) {
  const float h = std::max(0.05f, t.width * 0.5f);
  const float e = t.elevation;
  const float sw = std::max(0.0f, t.shoulderWidth);
  const float low = e - t.shoulderDrop;
  const float lw = t.lineWidth;
  std::vector<Band> out;
  if (sw > 0) out.push_back({-h - sw, -h, low, e, t.shoulderColor});
  if (t.laneMarkings && lw > 0 && h > 2.5f * lw) {
    out.push_back({-h, -h + lw, e, e, t.lineColor});
    out.push_back({-h + lw, -lw * 0.5f, e, e, t.asphaltColor});
    out.push_back({-lw * 0.5f, lw * 0.5f, e, e, t.centreLineColor});
    out.push_back({lw * 0.5f, h - lw, e, e, t.asphaltColor});
    out.push_back({h - lw, h, e, e, t.lineColor});
  } else {
    out.push_back({-h, h, e, e, t.asphaltColor});
  }
  if (sw > 0) out.push_back({h, h + sw, e, low, t.shoulderColor});
  return out;
}

using Strip = std::vector<Section>;

// Cross-sections along the segments, split into strips where a segment is left out.
std::vector<Strip> Sections(const platform::RoadType& type, const std::deque<Vector3>& m,
                            std::size_t first, std::size_t end) {
  std::vector<Strip> strips;
  Strip cur;
  float along = 0;
  const float maxTurn = std::max(0.5f, type.maxTurnPerSection);
  for (std::size_t s = first; s < end && s + 1 < m.size(); ++s) {
    const Vector3 a = m[s], b = m[s + 1];
    const Vector3 chord = b - a;
    const float len = FlatLength(chord);
    if (!(len >= kMinSegment) || !std::isfinite(len)) {
      if (cur.size() >= 2) strips.push_back(std::move(cur));
      cur.clear();
      along += std::isfinite(len) ? len : 0;
      continue;
    }
    Vector3 ta = MarkerTangent(m, s), tb = MarkerTangent(m, s + 1);
    if (!(FlatLength(ta) > 1e-6f)) ta = chord;
    if (!(FlatLength(tb) > 1e-6f)) tb = chord;
    // Curve point and direction at t: a cubic Hermite with the Catmull-Rom tangents.
    auto point = [&](float t) {
      const float t2 = t * t, t3 = t2 * t;
      return a * (2 * t3 - 3 * t2 + 1) + ta * (t3 - 2 * t2 + t) + b * (-2 * t3 + 3 * t2) +
             tb * (t3 - t2);
    };
    auto direction = [&](float t) {
      const float t2 = t * t;
      Vector3 d = a * (6 * t2 - 6 * t) + ta * (3 * t2 - 4 * t + 1) + b * (-6 * t2 + 6 * t) +
                  tb * (3 * t2 - 2 * t);
      return FlatLength(d) > 1e-6f ? d : chord;
    };
    // The heading changes unevenly along a segment, so walk it finely and keep a section
    // whenever the next step would turn more than maxTurn since the last one kept.
    std::vector<float> keep;
    keep.push_back(0);
    Vector3 keptDir = direction(0);
    Vector3 prevDir = keptDir;
    for (int k = 1; k <= kFineSteps; ++k) {
      const float t = static_cast<float>(k) / kFineSteps;
      const Vector3 d = direction(t);
      if (HeadingTurnDegrees(keptDir, d) > maxTurn) {
        const float prevT = static_cast<float>(k - 1) / kFineSteps;
        if (prevT > keep.back()) {
          keep.push_back(prevT);
          keptDir = prevDir;
        }
        if (k < kFineSteps && HeadingTurnDegrees(keptDir, d) > maxTurn) {
          keep.push_back(t);
          keptDir = d;
        }
      }
      if (k == kFineSteps) keep.push_back(1);
      prevDir = d;
    }
    for (std::size_t k = cur.empty() ? 0 : 1; k < keep.size(); ++k) {
      const float t = keep[k];
      Vector3 right = RightOf(direction(t));
      if (right == Vector3::zero()) right = RightOf(chord);
      cur.push_back({point(t), right, along + t * len});
    }
    along += len;
  }
  if (cur.size() >= 2) strips.push_back(std::move(cur));
  return strips;
}

void Quad(Mesh& m, std::uint32_t lk, std::uint32_t lk1, std::uint32_t rk, std::uint32_t rk1) {
  // Left-back, left-front, right-front faces up with the clockwise winding of Mesh.h.
  m.indices.insert(m.indices.end(), {lk, lk1, rk1, lk, rk1, rk});
}

}  // namespace

Vector3 MarkerTangent(const std::deque<Vector3>& m, std::size_t i) {
  const std::size_t n = m.size();
  if (i >= n || n < 2) return Vector3::zero();
  if (i == 0) return m[1] - m[0];
  if (i + 1 == n) return m[n - 1] - m[n - 2];
  return (m[i + 1] - m[i - 1]) * 0.5f;
}

void BuildRibbon(const platform::RoadType& type, const std::deque<Vector3>& markers,
                 std::size_t firstSegment, std::size_t endSegment, long long segmentId,
                 Vector3 origin, Mesh& render, Mesh& collider) {
  render.vertices.clear();
  render.normals.clear();
  render.uvs.clear();
  render.colors.clear();
  render.indices.clear();
  collider.vertices.clear();
  collider.normals.clear();
  collider.uvs.clear();
  collider.colors.clear();
  collider.indices.clear();

  const std::vector<Strip> strips = Sections(type, markers, firstSegment, endSegment);
  const std::vector<Band> bands = Bands(type);
  const float h = std::max(0.05f, type.width * 0.5f);
  const float sw = std::max(0.0f, type.shoulderWidth);
  const float low = type.elevation - type.shoulderDrop;
  // uvs repeat every 16 segments' worth of metres, keeping them small on a long road.
  const long long wrap = ((segmentId % 16) + 16) % 16;
  const float segLen =
      endSegment > firstSegment && firstSegment + 1 < markers.size()
          ? Vector3::HorizontalDistance(markers[firstSegment + 1], markers[firstSegment])
          : 0.0f;
  const float vBase = static_cast<float>(wrap) * segLen;
  const float vScale = 1.0f / std::max(0.05f, type.width);

  std::size_t sections = 0;
  for (const Strip& s : strips) sections += s.size();
  render.vertices.reserve(sections * bands.size() * 2);
  render.uvs.reserve(sections * bands.size() * 2);
  render.colors.reserve(sections * bands.size() * 2);
  collider.vertices.reserve(sections * 4);

  for (const Strip& strip : strips) {
    for (const Band& band : bands) {
      const auto base = static_cast<std::uint32_t>(render.vertices.size());
      for (const Section& sec : strip) {
        const Vector3 c = sec.centre - origin;
        const float v = (vBase + sec.along) * vScale;
        render.vertices.push_back(c + sec.right * band.a + Vector3(0, band.ha, 0));
        render.vertices.push_back(c + sec.right * band.b + Vector3(0, band.hb, 0));
        render.uvs.push_back({(band.a + h) / (2 * h), v});
        render.uvs.push_back({(band.b + h) / (2 * h), v});
        render.colors.push_back(band.color);
        render.colors.push_back(band.color);
      }
      for (std::uint32_t k = 0; k + 1 < strip.size(); ++k) {
        const std::uint32_t l = base + 2 * k;
        Quad(render, l, l + 2, l + 1, l + 3);
      }
    }
    // The collider: verge, asphalt, verge; four points per section.
    const auto base = static_cast<std::uint32_t>(collider.vertices.size());
    for (const Section& sec : strip) {
      const Vector3 c = sec.centre - origin;
      collider.vertices.push_back(c + sec.right * (-h - sw) + Vector3(0, low, 0));
      collider.vertices.push_back(c + sec.right * -h + Vector3(0, type.elevation, 0));
      collider.vertices.push_back(c + sec.right * h + Vector3(0, type.elevation, 0));
      collider.vertices.push_back(c + sec.right * (h + sw) + Vector3(0, low, 0));
    }
    for (std::uint32_t k = 0; k + 1 < strip.size(); ++k) {
      const std::uint32_t r = base + 4 * k;
      for (std::uint32_t j = 0; j < 3; ++j) {
        if (sw <= 0 && j != 1) continue;
        Quad(collider, r + j, r + j + 4, r + j + 1, r + j + 5);
      }
    }
  }
  render.RecalculateNormals();
  render.RecalculateBounds();
  collider.RecalculateBounds();
}

}  // namespace mm::roadmesh
