/*
 * Fills one ground tile with cactuses. SpawnCactusesOnPlane copies the component's settings into a
 * ScatterSettings and hands props::Scatter the position draw and three rejection tests as
 * callbacks; that loop decides how many are placed and when to give up. Nothing is remembered
 * between calls, so a second call on the same tile adds a second batch.
 */
#include "world/CactusSpawner.h"

#include "core/Engine.h"
#include "world/PlaneGenerator.h"
#include "world/PropScatter.h"
#include "world/RoadGenerator.h"

namespace mm {

void CactusSpawner::OnCreate() {
  if (!cactusPrefab || !planeGenerator)
    engine().log().Error("CactusSpawner: cactusPrefab или planeGenerator не установлены!");
}

Bounds CactusSpawner::GetPlaneBounds(const GameObject& plane) const {
  return props::PlaneBounds(plane);
}

Vector3 CactusSpawner::GetRandomPositionOnPlane(const Bounds& box) {
  return props::RandomSpot(engine(), box, margin, spawnHeight);
}

bool CactusSpawner::IsPositionOnRoad(Vector3 position) const {
  return props::NearRoad(roadGenerator.get(), position, roadAvoidDistance);
}

// With the default distances a spot 30 from the road passes the test at 15 and fails this one at
// 50, so the larger distance decides.
bool CactusSpawner::IsTooCloseToRoad(Vector3 position) const {
  return props::NearRoad(roadGenerator.get(), position, minRoadDistance);
}

bool CactusSpawner::IsPositionOccupied(Vector3 position) const {
  return props::IsSpotTaken(engine(), position, checkRadius, {"Plane", "Chunk", "Road"});
}

void CactusSpawner::SpawnCactusesOnPlane(GameObject* plane) {
  if (!plane || !cactusPrefab) return;
  props::ScatterSettings s;
  s.minCount = minCactusCount;
  s.maxCount = maxCactusCount;
  s.minScale = minScale;
  s.maxScale = maxScale;
  s.spawnHeight = spawnHeight;
  s.margin = margin;
  s.roadAvoidDistance = roadAvoidDistance;
  s.minRoadDistance = minRoadDistance;
  s.checkRadius = checkRadius;
  s.maxAttempts = maxAttempts;
  // Cactuses keep the identity rotation, which costs no random draw.
  s.randomYaw = false;
  s.namePrefix = "Cactus_";
  const TemplateRef prefab = cactusPrefab;
  props::Scatter(
      engine(), *plane, s, [this](const Bounds& b) { return GetRandomPositionOnPlane(b); },
      [this](Vector3 p) { return IsPositionOnRoad(p); },
      [this](Vector3 p) { return IsTooCloseToRoad(p); },
      [this](Vector3 p) { return IsPositionOccupied(p); }, [prefab] { return prefab; });
}

}  // namespace mm
