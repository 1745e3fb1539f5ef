#pragma once
// Scatters cliffs over a new ground tile, clear of the road and of other props.
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Scene.h"

namespace mm {

class PlaneGenerator;
class RoadGenerator;

class CliffSpawner : public Component {
 public:
  std::vector<TemplateRef> cliffPrefabs;
  Ref<PlaneGenerator> planeGenerator;
  Ref<RoadGenerator> roadGenerator;
  // A maximum below the minimum places the minimum (the count draw still takes place).
  int minCliffCount = 1;
  int maxCliffCount = 3;
  float minScale = 0.8f;
  float maxScale = 1.5f;
  float spawnHeight = 0;
  float margin = 5;
  float roadAvoidDistance = 30;
  float minRoadDistance = 50;
  bool randomRotation = true;
  float checkRadius = 10;
  int maxAttempts = 50;

  void SpawnCliffsOnPlane(GameObject* plane);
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
