#pragma once
// Now and then sets a gas station beside the road, on the tile nearest to it.
#include <memory>
#include <set>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "world/StationSpacingIndex.h"

namespace mm {

class PlaneGenerator;
class RoadGenerator;

class GasStationSpawner : public Component {
 public:
  std::vector<TemplateRef> gasStationPrefabs;
  Ref<PlaneGenerator> planeGenerator;
  Ref<RoadGenerator> roadGenerator;
  float spawnChance = 0.15f;
  float minScale = 0.8f;
  float maxScale = 1.2f;
  float spawnHeight = 0;
  float roadSideOffset = 15;
  float checkRadius = 30;
  float maxRoadDistance = 600;
  float minDistanceBetweenStations = 500;
  // Tiles that had their try, by identity (the life token outlives the tile, so a new tile
  // can never be taken for an old one). Records of destroyed tiles are dropped now and then.
  std::set<std::shared_ptr<LifeToken>> processedPlanes;
  std::vector<Vector3> spawnedStationPositions;

  void SpawnGasStationOnPlane(GameObject* plane);
  Bounds GetPlaneBounds(const GameObject& plane) const;
  bool IsPositionOccupied(Vector3 position) const;
  bool WasProcessed(const GameObject& plane) const;

 protected:
  // Engine: once, when the component is created; reports missing references.
  void OnCreate() override;

 private:
  std::size_t sweptSize_ = 0;
  StationSpacingIndex spacing_;
};

}  // namespace mm
