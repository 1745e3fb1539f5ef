#include "world/RoadsideClearing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Engine.h"
#include "platform/Physics.h"

namespace mm::roadside {

namespace {

constexpr float kVerge = 4;          // m beside the asphalt kept clear of props
constexpr float kMaxSegment = 1000;  // longer segments are not a road this game lays

bool Contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

GameObject* StationOf(GameObject& o) {
  for (Transform* t = &o.transform(); t; t = t->parent())
    if (t->gameObject().name == "GasStation") return &t->gameObject();
  return nullptr;
}

// Spheres of `radius` whose centres lie along the segment at most `spacing` apart cover a
// strip of half-width sqrt(radius² - (spacing / 2)²); `visit` gets every collider found.
template <class Visit>
void SweepSpheres(platform::Physics& physics, Vector3 a, Vector3 b, float radius, float spacing,
                  Visit&& visit) {
  const Vector3 d{b.x - a.x, 0, b.z - a.z};
  const float len = d.magnitude();
  if (!std::isfinite(len) || len > kMaxSegment) return;
  const int n = std::max(1, static_cast<int>(std::ceil(len / spacing)));
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const Vector3 c{a.x + d.x * t, a.y + (b.y - a.y) * t, a.z + d.z * t};
    for (platform::Collider* col : physics.OverlapSphere(c, radius)) visit(*col);
  }
}

}  // namespace

float PropStripHalfWidth(float roadWidth) {
  return std::max(0.0f, roadWidth) * 0.5f + kVerge;
}

void ClearAlongSegment(Engine& engine, Vector3 a, Vector3 b, float roadWidth) {
  auto* physics = engine.Get<platform::Physics>();
  if (!physics || !(roadWidth >= 0) || !std::isfinite(roadWidth)) return;

  // Props: spheres 1.25 times the strip's half-width, spaced so that they cover it whole.
  const float half = PropStripHalfWidth(roadWidth);
  const float radius = half * 1.25f;
  const float spacing = 2 * std::sqrt(radius * radius - half * half);
  SweepSpheres(*physics, a, b, radius, spacing, [&](platform::Collider& c) {
    GameObject& o = c.gameObject();
    if (Contains(o.name, "Cactus") || Contains(o.name, "Cliff")) engine.Destroy(&o);
  });

  // Stations stand beside the road on purpose, their forecourt near the verge: only one that
  // reaches the asphalt (give or take a metre) goes. Small spheres keep close to the strip.
  const float asphalt = roadWidth * 0.5f;
  const float r = asphalt + 1;
  const float step = 2 * std::sqrt(r * r - asphalt * asphalt);
  SweepSpheres(*physics, a, b, r, step, [&](platform::Collider& c) {
    if (GameObject* station = StationOf(c.gameObject())) engine.Destroy(station);
  });
}

}  // namespace mm::roadside
