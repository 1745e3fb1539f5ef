#pragma once
// A headless world for the world tests: an engine with physics, rendering and the road mesh,
// and the templates a game scene would give (ground tiles, cactuses, cliffs, gas stations).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "engine/services/rendering/RenderingService.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/RoadMesh.h"
#include "support/TestSupport.h"
#include "world/RoadGenerator.h"

namespace mm::test {

struct WorldEngine {
  explicit WorldEngine(std::uint64_t seed = 12345, bool roadMesh = true) : t(seed) {
    platform::InstallPhysics(t.engine);
    InstallRendering(t.engine);
    if (roadMesh) platform::InstallRoadMesh(t.engine);
  }
  TestEngine t;
  Engine& engine() { return t.engine; }
  platform::Physics& physics() { return *t.engine.Get<platform::Physics>(); }
};

// A ground tile: a box collider whose top is at the object's height and a flat renderer,
// both `size` wide and centred on the origin.
inline void AddGround(GameObject& o, float size) {
  o.AddComponent<platform::BoxCollider>(Vector3(0, -0.5f, 0), Vector3(size, 1, size));
  auto& r = o.AddComponent<platform::MeshRenderer>();
  r.mesh = primitives::MakePlane({size, size});
}

inline TemplateRef TileTemplate(float size, std::string name = "Plane Tile") {
  return std::make_shared<Template>(
      Template{std::move(name), [size](GameObject& root) { AddGround(root, size); }});
}

// A prop whose collider sits on its root (so the road's clearing finds it by its name).
inline TemplateRef PropTemplate(std::string name, float radius) {
  return std::make_shared<Template>(Template{std::move(name), [radius](GameObject& root) {
                                               root.AddComponent<platform::SphereCollider>(
                                                   Vector3(0, radius, 0), radius);
                                             }});
}

inline TemplateRef StationTemplate() {
  return std::make_shared<Template>(Template{"Station", [](GameObject& root) {
                                               root.AddComponent<platform::BoxCollider>(
                                                   Vector3(0, 3, 0), Vector3(12, 6, 8));
                                             }});
}

// An object made inactive, so that a component added to it can be set up before it is created.
inline GameObject& Inactive(Engine& e, std::string name) {
  GameObject& o = e.CreateObject(std::move(name));
  o.SetActive(false);
  return o;
}

// A sphere collider on a new object of that name at `p`.
inline GameObject& Blocker(Engine& e, std::string name, Vector3 p, float radius = 1,
                           Transform* parent = nullptr) {
  GameObject& o = e.CreateObject(std::move(name), parent);
  o.transform().SetPosition(p);
  o.AddComponent<platform::SphereCollider>(Vector3::zero(), radius);
  return o;
}

// Names of the live children of `o` that start with `prefix`.
inline std::vector<GameObject*> ChildrenNamed(const GameObject& o, const std::string& prefix) {
  std::vector<GameObject*> out;
  for (Transform* c : o.transform().children()) {
    GameObject& g = c->gameObject();
    if (!g.pendingDestroy() && g.name.rfind(prefix, 0) == 0) out.push_back(&g);
  }
  return out;
}

// A road generator whose markers the test sets (the three it lays itself are replaced).
inline RoadGenerator& Road(Engine& e, std::deque<Vector3> markers) {
  GameObject& o = Inactive(e, "Road Generator");
  RoadGenerator& g = o.AddComponent<RoadGenerator>();
  o.SetActive(true);
  g.roadMarkers = std::move(markers);
  return g;
}

// A tile 100 m square centred at the origin, its ground top at height 0.
inline GameObject& Tile(Engine& e, float size = 100, Vector3 at = {}) {
  GameObject& t = e.CreateObject("Chunk_0_1");
  t.transform().SetPosition(at);
  AddGround(t, size);
  return t;
}

inline TemplateRef Bare(std::string name) {
  return std::make_shared<Template>(Template{std::move(name), nullptr});
}

}  // namespace mm::test
