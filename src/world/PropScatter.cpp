/*
 * Places props at random on a ground tile. Scatter draws a count, then repeats: take a random
 * spot, drop it if a callback objects, draw the scale, the yaw if wanted and the template, and
 * instantiate the prop under the tile. The smaller functions are the building blocks that spawners
 * wrap in those callbacks. The draws share the engine's generator, so their order and number
 * decide the layout a seed gives.
 */
#include "world/PropScatter.h"

#include <climits>
#include <string>

#include "core/Engine.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "world/RoadGenerator.h"

namespace mm::props {

Bounds PlaneBounds(const GameObject& plane) {
  if (auto* r = plane.GetComponent<platform::MeshRenderer>()) return r->bounds();
  if (auto* c = plane.GetComponent<platform::Collider>()) return c->bounds();
  return Bounds(plane.transform().position(), Vector3(50, 50, 50));
}

bool IsSpotTaken(Engine& engine, Vector3 position, float radius,
                 std::initializer_list<std::string_view> ignored) {
  auto* physics = engine.Get<platform::Physics>();
  // Without a physics service every spot counts as free.
  if (!physics) return false;
  for (platform::Collider* c : physics->OverlapSphere(position, radius)) {
    const std::string& name = c->gameObject().name;
    // Matching is by part of the name: a tile called Chunk_1_0 contains Chunk, so it does not
    // block the props set on it.
    bool skip = false;
    for (std::string_view part : ignored)
      if (name.find(part) != std::string::npos) {
        skip = true;
        break;
      }
    if (!skip) return true;
  }
  return false;
}

// A box from -25 to 25 with a margin of 2 gives spots from -23 to 23. The box must be wider than
// two margins, or the ends of the range change places.
Vector3 RandomSpot(Engine& engine, const Bounds& box, float margin, float height) {
  const Vector3 mn = box.min(), mx = box.max();
  const float x = engine.random().Range(mn.x + margin, mx.x - margin);
  const float z = engine.random().Range(mn.z + margin, mx.z - margin);
  return {x, height, z};
}

bool NearRoad(const RoadGenerator* road, Vector3 position, float distance) {
  return road && road->IsPointOnRoad(position, distance);
}

int DrawCount(Engine& engine, int minCount, int maxCount) {
  // Counts of 3 to 8 become Range(3, 9); a minimum of 5 with a maximum of 2 becomes Range(5, 6),
  // which can only give 5.
  const int hi = maxCount < minCount ? minCount : maxCount;
  if (hi < INT_MAX) return engine.random().Range(minCount, hi + 1);
  // Range(a, b) gives a .. b - 1 and draws nothing when b <= a, so the largest int cannot be
  // passed as hi + 1: shift the range down by one instead, keeping the one draw.
  if (minCount > INT_MIN) return engine.random().Range(minCount - 1, INT_MAX) + 1;
  // Here minCount - 1 would overflow, so the range is passed unshifted and INT_MAX is the one
  // count left out.
  return engine.random().Range(INT_MIN, INT_MAX);
}

void Scatter(Engine& engine, GameObject& plane, const ScatterSettings& s,
             const std::function<Vector3(const Bounds&)>& randomPosition,
             const std::function<bool(Vector3)>& onRoad,
             const std::function<bool(Vector3)>& tooClose,
             const std::function<bool(Vector3)>& occupied,
             const std::function<TemplateRef()>& pickTemplate) {
  const int wanted = DrawCount(engine, s.minCount, s.maxCount);
  const Bounds box = PlaneBounds(plane);
  if (wanted < 1) return;
  int placed = 0;
  int tries = 0;
  while (placed < wanted) {
    // The cap covers the whole tile, not each prop: a tile that lies mostly near the road can end
    // with fewer props than wanted.
    if (tries >= s.maxAttempts) return;
    const Vector3 p = randomPosition(box);
    ++tries;
    // Cheapest first: the overlap query runs only for spots clear of the road.
    if (onRoad(p) || tooClose(p) || occupied(p)) continue;
    const float k = engine.random().Range(s.minScale, s.maxScale);
    Quaternion rotation = Quaternion::identity();
    if (s.randomYaw)
      rotation = Quaternion::AngleAxis(engine.random().Range(0.0f, 360.0f), Vector3::up());
    const TemplateRef t = pickTemplate();
    // The try is already counted, so a list of nothing but empty templates still ends at
    // maxAttempts.
    if (!t) continue;  // a hole in the template list: nothing to place
    GameObject& prop = engine.Instantiate(*t, p, rotation, &plane.transform());
    prop.transform().SetLocalScale({k, k, k});
    // Numbered by props placed, so rejected spots leave no gaps; the numbers start at 0 again on
    // each tile.
    prop.name = s.namePrefix + std::to_string(placed);
    ++placed;
  }
}

}  // namespace mm::props
