/*
 * Gives a ground tile one try at a station beside the road. SpawnGasStationOnPlane records the
 * tile, rolls the chance, finds the road marker nearest the tile's centre, tries one side of the
 * road and then the other, and checks the spacing to earlier stations before it instantiates.
 * spawnedStationPositions and spacing_ must grow together, since the spacing check uses both.
 */
#include "world/GasStationSpawner.h"

#include "core/Engine.h"
#include "world/PlaneGenerator.h"
#include "world/PropScatter.h"
#include "world/RoadGenerator.h"

namespace mm {

void GasStationSpawner::OnCreate() {
  if (gasStationPrefabs.empty() || !planeGenerator)
    engine().log().Error("GasStationSpawner: gasStationPrefabs или planeGenerator не установлены!");
}

Bounds GasStationSpawner::GetPlaneBounds(const GameObject& plane) const {
  return props::PlaneBounds(plane);
}

bool GasStationSpawner::IsPositionOccupied(Vector3 position) const {
  return props::IsSpotTaken(engine(), position, checkRadius,
                            {"Plane", "Chunk", "Road", "Cactus", "Cliff"});
}

bool GasStationSpawner::WasProcessed(const GameObject& plane) const {
  return processedPlanes.count(plane.lifeToken()) > 0;
}

void GasStationSpawner::SpawnGasStationOnPlane(GameObject* plane) {
  if (!plane) return;
  if (gasStationPrefabs.empty()) return;
  // insert reports false for a tile already on record. Recording comes before the roll, so a tile
  // that loses it is not rolled again on a later call.
  if (!processedPlanes.insert(plane->lifeToken()).second) return;
  // A destroyed tile never comes back (a new tile for its cell is a new object): its record
  // can go. Swept when the set has doubled, so the cost stays flat.
  if (processedPlanes.size() >= 2 * sweptSize_ + 64) {
    // The first sweep comes at 64 records; if 40 tiles are still alive, the next comes at 2 * 40 +
    // 64 = 144.
    std::erase_if(processedPlanes, [](const std::shared_ptr<LifeToken>& t) { return !t->alive; });
    sweptSize_ = processedPlanes.size();
  }

  if (engine().random().value() > spawnChance) return;
  const RoadGenerator* road = roadGenerator.get();
  if (!road) return;
  const auto& M = road->GetRoadMarkers();
  if (M.empty()) return;

  const Vector3 c = GetPlaneBounds(*plane).center;
  // Nearest marker, lowest index among ties; none reported means it lies beyond the limit.
  const RoadMarkerIndex::Nearest nearest = road->FindNearestMarker(c, maxRoadDistance);
  if (nearest.index < 0) return;
  const auto i = static_cast<std::size_t>(nearest.index);
  const Vector3 m = M[i];

  // Road direction at the marker, taken from the previous one; the first marker borrows the
  // segment ahead, and a lone marker uses forward.
  Vector3 d;
  if (i >= 1)
    d = (M[i] - M[i - 1]).normalized();
  else if (M.size() > 1)
    d = (M[1] - M[0]).normalized();
  else
    d = Vector3::forward();
  // A quarter turn in the ground plane: a road along (0, 0, 1) gives s = (-1, 0, 0), so with an
  // offset of 15 a marker at x = 100 tries x = 85, then 115.
  const Vector3 s = Vector3(-d.z, 0, d.x).normalized();

  Vector3 P{m.x + s.x * roadSideOffset, spawnHeight, m.z + s.z * roadSideOffset};
  if (IsPositionOccupied(P)) {
    P = {m.x - s.x * roadSideOffset, spawnHeight, m.z - s.z * roadSideOffset};
    if (IsPositionOccupied(P)) return;
  }
  // Points from the station back to the marker, so it faces the road from either side.
  const Vector3 f = Vector3(m.x - P.x, m.y - spawnHeight, m.z - P.z).normalized();

  if (spacing_.AnyCloserThan(spawnedStationPositions, P, minDistanceBetweenStations)) return;

  const float k = engine().random().Range(minScale, maxScale);
  const int t = engine().random().Range(0, static_cast<int>(gasStationPrefabs.size()));
  const TemplateRef& tmpl = gasStationPrefabs[static_cast<std::size_t>(t)];
  if (!tmpl) return;  // a hole in the template list: no station
  GameObject& station = engine().Instantiate(*tmpl, P, Quaternion::LookRotation(f, Vector3::up()),
                                             &plane->transform());
  station.transform().SetLocalScale({k, k, k});
  station.name = "GasStation";
  spawnedStationPositions.push_back({P.x, spawnHeight, P.z});
  spacing_.Add(spawnedStationPositions.back());
}

}  // namespace mm
