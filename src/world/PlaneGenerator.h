#pragma once
// Keeps the desert ground under the tracked object: tiles on a grid whose origin and cell
// size come from the hand-placed start tile, the 3 x 3 block around the object filled and
// far tiles unloaded. Every new tile is dressed with props.
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Scene.h"

namespace mm {

class CactusSpawner;
class CliffSpawner;
class GasStationSpawner;

// Integer grid cell; y is always 0.
struct TileKey {
  int x = 0, y = 0, z = 0;
  bool operator==(const TileKey&) const = default;
};
struct TileKeyHash {
  std::size_t operator()(const TileKey& k) const {
    return std::hash<long long>()((static_cast<long long>(k.x) << 32) ^
                                  static_cast<unsigned int>(k.z));
  }
};

class PlaneGenerator : public Component {
 public:
  Ref<GameObject> startPlane;
  std::vector<TemplateRef> planePrefabs;
  Ref<GameObject> player;
  Ref<CactusSpawner> cactusSpawner;
  Ref<CliffSpawner> cliffSpawner;
  Ref<GasStationSpawner> gasStationSpawner;
  float unloadDistance = 300;
  bool spawnCactuses = true;
  bool spawnCliffs = true;
  bool spawnGasStations = true;

  std::unordered_map<TileKey, Ref<GameObject>, TileKeyHash> chunks;
  Vector3 startPlaneCenter;
  float chunkSizeX = 0;
  float chunkSizeZ = 0;

  TileKey GetChunkCoordinates(Vector3 position) const;
  void GenerateChunksAroundPlayer(Vector3 playerPos);
  void GenerateChunkAtCoordinate(TileKey chunkCoord);
  TemplateRef GetRandomPrefab();
  void UnloadDistantChunks(Vector3 playerPos);
  void GetPlaneBounds(const GameObject& plane, float& sizeX, float& sizeZ) const;
  Vector3 GetPlaneCenterXZ(const GameObject& plane) const;
  // The tile origin of a cell: its lattice point at height 0.
  Vector3 LatticePoint(TileKey key) const;
  // Whether the start tile gave a grid: a cell size above zero in x and z.
  bool HasGrid() const;

 protected:
  // Engine: once, when the component is created; registers, measures and dresses the start tile.
  void OnCreate() override;
  // Engine: every frame; fills the block around the tracked object and unloads far tiles.
  void Update() override;

 private:
  void Dress(GameObject& tile);
};

}  // namespace mm
