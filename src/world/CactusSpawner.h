#pragma once
// Scatters cactuses over a new ground tile, clear of the road and of each other.
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Scene.h"

namespace mm {

class PlaneGenerator;
class RoadGenerator;

class CactusSpawner : public Component {
 public:
  TemplateRef cactusPrefab;
  Ref<PlaneGenerator> planeGenerator;
  Ref<RoadGenerator> roadGenerator;
  // A maximum below the minimum places the minimum (the count draw still takes place).
  int minCactusCount = 3;
  int maxCactusCount = 8;
  float minScale = 0.5f;
  float maxScale = 1.5f;
  float spawnHeight = 0;
  float margin = 2;
  float roadAvoidDistance = 15;
  float minRoadDistance = 50;
  float checkRadius = 3;
  int maxAttempts = 50;

  void SpawnCactusesOnPlane(GameObject* plane);
  Bounds GetPlaneBounds(const GameObject& plane) const;
  Vector3 GetRandomPositionOnPlane(const Bounds& box);
  bool IsPositionOnRoad(Vector3 position) const;
  bool IsTooCloseToRoad(Vector3 position) const;
  bool IsPositionOccupied(Vector3 position) const;

 protected:
  // Engine: once, when the component is created; reports missing references.
  void OnCreate() override;
};

}  // namespace mm
