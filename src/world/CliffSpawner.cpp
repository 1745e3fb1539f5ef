/*
 * Sets props from a list of templates on one ground tile. SpawnCliffsOnPlane packs the settings
 * and passes callbacks to props::Scatter, which tests each random spot against the road, then
 * against nearby colliders, and asks for a template only once a spot has passed. No tile is
 * remembered, so the caller must call it once per tile.
 */
#include "world/CliffSpawner.h"

#include "core/Engine.h"
#include "world/PlaneGenerator.h"
#include "world/PropScatter.h"
#include "world/RoadGenerator.h"

namespace mm {

void CliffSpawner::OnCreate() {
  if (cliffPrefabs.empty() || !planeGenerator)
    engine().log().Error("CliffSpawner: cliffPrefabs или planeGenerator не установлены!");
}

Bounds CliffSpawner::GetPlaneBounds(const GameObject& plane) const {
  return props::PlaneBounds(plane);
}

Vector3 CliffSpawner::GetRandomPositionOnPlane(const Bounds& box) {
  return props::RandomSpot(engine(), box, margin, spawnHeight);
}

bool CliffSpawner::IsPositionOnRoad(Vector3 position) const {
  return props::NearRoad(roadGenerator.get(), position, roadAvoidDistance);
}

bool CliffSpawner::IsTooCloseToRoad(Vector3 position) const {
  return props::NearRoad(roadGenerator.get(), position, minRoadDistance);
}

// The ignored words are matched as parts of object names. Cactus_ and Cliff_ contain none of them,
// so colliders on objects with those names block a cliff.
bool CliffSpawner::IsPositionOccupied(Vector3 position) const {
  return props::IsSpotTaken(engine(), position, checkRadius, {"Plane", "Chunk", "Road"});
}

void CliffSpawner::SpawnCliffsOnPlane(GameObject* plane) {
  if (!plane || cliffPrefabs.empty()) return;
  props::ScatterSettings s;
  s.minCount = minCliffCount;
  s.maxCount = maxCliffCount;
  s.minScale = minScale;
  s.maxScale = maxScale;
  s.spawnHeight = spawnHeight;
  s.margin = margin;
  s.roadAvoidDistance = roadAvoidDistance;
  s.minRoadDistance = minRoadDistance;
  s.checkRadius = checkRadius;
  s.maxAttempts = maxAttempts;
  s.randomYaw = randomRotation;
  s.namePrefix = "Cliff_";
  props::Scatter(
      engine(), *plane, s, [this](const Bounds& b) { return GetRandomPositionOnPlane(b); },
      [this](Vector3 p) { return IsPositionOnRoad(p); },
      [this](Vector3 p) { return IsTooCloseToRoad(p); },
      [this](Vector3 p) { return IsPositionOccupied(p); },
      [this]() -> TemplateRef {
        // The upper end is exclusive: three templates give 0, 1 or 2. An empty list was turned
        // away before Scatter, so there is an index to draw.
        const int i = engine().random().Range(0, static_cast<int>(cliffPrefabs.size()));
        return cliffPrefabs[static_cast<std::size_t>(i)];
      });
}

}  // namespace mm
