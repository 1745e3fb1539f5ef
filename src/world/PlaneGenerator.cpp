/*
 * Maintains a grid of ground tiles around a moving object. OnCreate registers the start tile as
 * cell (0, 0, 0) and takes the grid's cell size and origin from it; each Update then fills the
 * missing cells of the block around the player and afterwards destroys tiles beyond
 * unloadDistance. chunks is the shared record that keeps a cell from being filled twice. Without a
 * usable cell size no tile is made.
 */
#include "world/PlaneGenerator.h"

#include <climits>
#include <cmath>
#include <string>

#include "core/Engine.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "world/CactusSpawner.h"
#include "world/CliffSpawner.h"
#include "world/GasStationSpawner.h"

namespace mm {

namespace {

// Cell numbers stay one short of the int range so that the block's neighbours fit too.
int CellIndex(float offset, float size) {
  const double q = std::floor(static_cast<double>(offset) / static_cast<double>(size));
  // NaN fails the comparison and gives cell 0. Other values are clamped before the cast, because
  // casting a double outside the int range is undefined.
  if (!(q > INT_MIN + 1.0)) return q != q ? 0 : INT_MIN + 1;
  if (!(q < INT_MAX - 1.0)) return INT_MAX - 1;
  return static_cast<int>(q);
}

}  // namespace

void PlaneGenerator::OnCreate() {
  GameObject* start = startPlane.get();
  if (!start) return;
  start->SetActive(true);
  chunks[TileKey{0, 0, 0}] = Ref<GameObject>(start);
  GetPlaneBounds(*start, chunkSizeX, chunkSizeZ);
  startPlaneCenter = GetPlaneCenterXZ(*start);
  Dress(*start);
}

void PlaneGenerator::Update() {
  GameObject* p = player.get();
  if (!p || planePrefabs.empty()) return;
  // Without a cell size there is no grid to place tiles on.
  if (!HasGrid()) return;
  const Vector3 pos = p->transform().position();
  GenerateChunksAroundPlayer(pos);
  UnloadDistantChunks(pos);
}

bool PlaneGenerator::HasGrid() const {
  return chunkSizeX > 0 && chunkSizeZ > 0 && std::isfinite(chunkSizeX) && std::isfinite(chunkSizeZ);
}

void PlaneGenerator::Dress(GameObject& tile) {
  // The props draw from the engine's one random generator, so reordering these calls changes the
  // layout a seed gives.
  if (spawnCactuses)
    if (CactusSpawner* c = cactusSpawner.get()) c->SpawnCactusesOnPlane(&tile);
  if (spawnCliffs)
    if (CliffSpawner* c = cliffSpawner.get()) c->SpawnCliffsOnPlane(&tile);
  if (spawnGasStations)
    if (GasStationSpawner* g = gasStationSpawner.get()) g->SpawnGasStationOnPlane(&tile);
}

TileKey PlaneGenerator::GetChunkCoordinates(Vector3 position) const {
  if (!HasGrid()) return {};
  // A cell runs from its lattice point to one size further: with a centre of 0 and a size of 50, x
  // = 49 is cell 0 and x = -10 is cell -1.
  return {CellIndex(position.x - startPlaneCenter.x, chunkSizeX), 0,
          CellIndex(position.z - startPlaneCenter.z, chunkSizeZ)};
}

Vector3 PlaneGenerator::LatticePoint(TileKey key) const {
  return {startPlaneCenter.x + static_cast<float>(key.x) * chunkSizeX, 0,
          startPlaneCenter.z + static_cast<float>(key.z) * chunkSizeZ};
}

void PlaneGenerator::GenerateChunksAroundPlayer(Vector3 playerPos) {
  // A position that is not a number has no cell.
  if (!HasGrid() || !std::isfinite(playerPos.x) || !std::isfinite(playerPos.z)) return;
  const TileKey c = GetChunkCoordinates(playerPos);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz) {
      const TileKey k{c.x + dx, 0, c.z + dz};
      if (chunks.find(k) == chunks.end()) GenerateChunkAtCoordinate(k);
    }
}

void PlaneGenerator::GenerateChunkAtCoordinate(TileKey key) {
  if (chunks.find(key) != chunks.end()) return;
  if (key.x == 0 && key.z == 0) return;  // the start cell never gets a template tile
  if (!HasGrid()) return;
  const TemplateRef t = GetRandomPrefab();
  // An empty template leaves the cell unrecorded, so the next Update that still needs it picks
  // again.
  if (!t) return;
  GameObject& tile = engine().Instantiate(*t, LatticePoint(key), Quaternion::identity(), nullptr);
  tile.name = "Chunk_" + std::to_string(key.x) + "_" + std::to_string(key.z);
  tile.SetActive(true);
  Ref<GameObject> ref(tile);
  Dress(tile);
  chunks[key] = ref;
}

TemplateRef PlaneGenerator::GetRandomPrefab() {
  if (planePrefabs.empty()) return nullptr;
  const int i = engine().random().Range(0, static_cast<int>(planePrefabs.size()));
  return planePrefabs[static_cast<std::size_t>(i)];
}

void PlaneGenerator::UnloadDistantChunks(Vector3 playerPos) {
  // Keys are collected first, because erasing the current entry would invalidate the iterator the
  // loop stands on.
  std::vector<TileKey> gone;
  for (const auto& [key, tile] : chunks) {
    GameObject* o = tile.get();
    // The tile was destroyed elsewhere; dropping its record lets the cell be filled again, except
    // for the start cell.
    if (!o) {
      gone.push_back(key);
      continue;
    }
    if (key.x == 0 && key.y == 0 && key.z == 0) continue;
    // The player's height counts too, as lattice points lie at height 0. unloadDistance must
    // exceed the reach of the block, or tiles made this frame go at once: with cells of 100 by 100
    // and a player at height 0, a lattice point can be almost 283 away, under the default 300.
    if (Vector3::Distance(LatticePoint(key), playerPos) > unloadDistance) {
      engine().Destroy(o);
      gone.push_back(key);
    }
  }
  for (const TileKey& k : gone) chunks.erase(k);
}

// The renderer is asked before the collider, and GetPlaneCenterXZ keeps the same order, so size
// and centre come from the same source.
void PlaneGenerator::GetPlaneBounds(const GameObject& plane, float& sizeX, float& sizeZ) const {
  if (auto* r = plane.GetComponent<platform::MeshRenderer>()) {
    const Bounds b = r->bounds();
    sizeX = b.size.x;
    sizeZ = b.size.z;
  } else if (auto* c = plane.GetComponent<platform::Collider>()) {
    const Bounds b = c->bounds();
    sizeX = b.size.x;
    sizeZ = b.size.z;
  } else {
    sizeX = 50;
    sizeZ = 50;
  }
}

Vector3 PlaneGenerator::GetPlaneCenterXZ(const GameObject& plane) const {
  if (auto* r = plane.GetComponent<platform::MeshRenderer>()) {
    const Vector3 c = r->bounds().center;
    return {c.x, 0, c.z};
  }
  if (auto* c = plane.GetComponent<platform::Collider>()) {
    const Vector3 b = c->bounds().center;
    return {b.x, 0, b.z};
  }
  const Vector3 p = plane.transform().position();
  return {p.x, 0, p.z};
}

}  // namespace mm
