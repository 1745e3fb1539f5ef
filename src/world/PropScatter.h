#pragma once
// What the cactus and cliff scatterers and the gas-station placement share: the tile's box,
// the free-spot test, and the one placement loop of the two scatterers.
#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Scene.h"

namespace mm {

class RoadGenerator;

namespace props {

// The box of the renderer the object itself carries, else of its collider, else a 50 m cube
// at its position.
Bounds PlaneBounds(const GameObject& plane);

// Whether the physics sphere at `position` finds a collider whose own object's name contains
// none of `ignored` (case-sensitive). False without a physics service.
bool IsSpotTaken(Engine& engine, Vector3 position, float radius,
                 std::initializer_list<std::string_view> ignored);

// A random spot of the tile's box, `margin` in from every side, at `height`: x drawn, then z.
Vector3 RandomSpot(Engine& engine, const Bounds& box, float margin, float height);

// Whether some road marker lies closer than `distance`; without a road generator, never.
bool NearRoad(const RoadGenerator* road, Vector3 position, float distance);

// The wanted number of props, min to max with both included (one draw). A maximum below the
// minimum wants exactly the minimum, still with its one draw, so later draws keep their place.
int DrawCount(Engine& engine, int minCount, int maxCount);

// The settings of one scatterer call.
struct ScatterSettings {
  int minCount = 0;
  int maxCount = 0;
  float minScale = 1;
  float maxScale = 1;
  float spawnHeight = 0;
  float margin = 0;
  float roadAvoidDistance = 0;
  float minRoadDistance = 0;
  float checkRadius = 0;
  int maxAttempts = 0;
  bool randomYaw = false;
  const char* namePrefix = "";  // "Cactus_" or "Cliff_"
};

// Places up to the drawn count of props on `plane`. Draws, in order: the count; x and z of
// every try; for an accepted try its scale, its yaw (when randomYaw) and then `pickTemplate`,
// which may draw too. A null template from pickTemplate places nothing for that try.
// `onRoad` and `tooClose` are the scatterer's two road tests, `occupied` its free-spot test.
void Scatter(Engine& engine, GameObject& plane, const ScatterSettings& s,
             const std::function<Vector3(const Bounds&)>& randomPosition,
             const std::function<bool(Vector3)>& onRoad,
             const std::function<bool(Vector3)>& tooClose,
             const std::function<bool(Vector3)>& occupied,
             const std::function<TemplateRef()>& pickTemplate);

}  // namespace props
}  // namespace mm
