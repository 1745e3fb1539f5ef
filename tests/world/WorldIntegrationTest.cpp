// A tracked object driven 20 km along the endless road through a headless world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "world/CactusSpawner.h"
#include "world/CliffSpawner.h"
#include "world/GasStationSpawner.h"
#include "world/PlaneGenerator.h"
#include "world/RoadGenerator.h"
#include "world/RoadMarkerIndex.h"

namespace mm {
namespace {

struct World {
  explicit World(std::uint64_t seed) : w(seed) {
    Engine& e = w.engine();
    player = &e.CreateObject("Player");
    player->transform().SetPosition({0, 1, 0});

    GameObject& start = e.CreateObject("Start Plane");
    test::AddGround(start, 100);

    GameObject& props = test::Inactive(e, "Props");
    cactus = &props.AddComponent<CactusSpawner>();
    cliff = &props.AddComponent<CliffSpawner>();
    gas = &props.AddComponent<GasStationSpawner>();
    GameObject& ground = test::Inactive(e, "Ground");
    tiles = &ground.AddComponent<PlaneGenerator>();
    GameObject& roadObject = test::Inactive(e, "Road");
    road = &roadObject.AddComponent<RoadGenerator>();

    cactus->cactusPrefab = test::PropTemplate("Cactus", 0.5f);
    cliff->cliffPrefabs = {test::PropTemplate("Cliff", 3), test::PropTemplate("Cliff", 5)};
    gas->gasStationPrefabs = {test::StationTemplate()};
    for (auto* r : {&cactus->roadGenerator, &cliff->roadGenerator, &gas->roadGenerator})
      *r = Ref<RoadGenerator>(road);
    cactus->planeGenerator = cliff->planeGenerator = gas->planeGenerator =
        Ref<PlaneGenerator>(tiles);
    tiles->startPlane = Ref<GameObject>(start);
    tiles->planePrefabs = {test::TileTemplate(100), test::TileTemplate(100, "Plane Tile B")};
    tiles->player = Ref<GameObject>(player);
    tiles->cactusSpawner = Ref<CactusSpawner>(cactus);
    tiles->cliffSpawner = Ref<CliffSpawner>(cliff);
    tiles->gasStationSpawner = Ref<GasStationSpawner>(gas);
    road->player = Ref<GameObject>(player);

    // The ground is dressed before the road exists; the road then clears its own way.
    props.SetActive(true);
    ground.SetActive(true);
    roadObject.SetActive(true);
  }
  test::WorldEngine w;
  GameObject* player = nullptr;
  CactusSpawner* cactus = nullptr;
  CliffSpawner* cliff = nullptr;
  GasStationSpawner* gas = nullptr;
  PlaneGenerator* tiles = nullptr;
  RoadGenerator* road = nullptr;
};

bool Live(const GameObject& o) {
  return o.alive() && !o.pendingDestroy();
}

TEST(WorldIntegration, TwentyKilometresAlongTheRoad) {
  World world(20260);
  Engine& e = world.w.engine();
  RoadGenerator& road = *world.road;
  const auto& markers = road.GetRoadMarkers();
  e.Tick(1.0f / 60);

  // Drive forward two markers (100 m) a frame, from the marker beside the start.
  std::size_t at = 1;
  Vector3 oldFront = markers.front();
  float driven = 0;
  int frames = 0;
  while (driven < 20000) {
    ASSERT_LT(at + 2, markers.size()) << "no road ahead after " << driven << " m";
    at += 2;
    driven += 100;
    const Vector3 P = markers[at] + Vector3(0, 1, 0);
    world.player->transform().SetPosition(P);
    const std::size_t before = markers.size();
    e.Tick(1.0f / 60);
    ++frames;
    // Markers inserted behind move every index up.
    std::size_t shift = 0;
    while (shift <= markers.size() - before && !(markers[shift] == oldFront)) ++shift;
    ASSERT_LE(shift, markers.size() - before);
    at += shift;
    oldFront = markers.front();
    ASSERT_EQ(markers[at] + Vector3(0, 1, 0), P);

    // Road ahead and behind, at least 200 m of it either way, and drivable where we are.
    EXPECT_GE(Vector3::HorizontalDistance(P, markers.back()), road.generateAheadDistance);
    EXPECT_GE(Vector3::HorizontalDistance(P, markers.front()), road.generateAheadDistance);
    auto hit = e.Get<platform::Physics>()->Raycast(P + Vector3(0, 10, 0), {0, -1, 0}, 50);
    ASSERT_TRUE(hit);
    EXPECT_NE(hit->gameObject().name.find("Road"), std::string::npos) << hit->gameObject().name;
    EXPECT_NEAR(hit->point.y, 0.06f, 0.01f);

    // Tiles only within 300 m; props never within 15 m of any marker.
    for (GameObject* root : e.scenes().activeScene().rootObjects()) {
      if (!Live(*root) || root->name.rfind("Chunk_", 0) != 0) continue;
      EXPECT_LE(Vector3::Distance(root->transform().position(), P), world.tiles->unloadDistance)
          << root->name;
      for (Transform* c : root->transform().children()) {
        const GameObject& prop = c->gameObject();
        if (!Live(prop)) continue;
        if (prop.name.rfind("Cactus_", 0) != 0 && prop.name.rfind("Cliff_", 0) != 0) continue;
        EXPECT_FALSE(RoadMarkerIndex::WalkAnyCloserThan(markers, prop.transform().position(), 15))
            << prop.name << " at " << ToString(prop.transform().position());
      }
    }
    for (const auto& [key, tile] : world.tiles->chunks) {
      if (key == TileKey{0, 0, 0}) continue;
      ASSERT_TRUE(tile);
      EXPECT_LE(Vector3::Distance(world.tiles->LatticePoint(key), P), world.tiles->unloadDistance);
    }
  }
  EXPECT_EQ(frames, 200);

  // Every gas station at least 500 m from every other; a 20 km drive passes several.
  const auto& stations = world.gas->spawnedStationPositions;
  EXPECT_GE(stations.size(), 5u);
  for (std::size_t i = 0; i < stations.size(); ++i)
    for (std::size_t j = i + 1; j < stations.size(); ++j)
      EXPECT_GE(Vector3::HorizontalDistance(stations[i], stations[j]), 500.0f);

  // The road mesh holds every marker, in the generator's order.
  ASSERT_EQ(road.mainRoad->markerCount(), markers.size());
  for (std::size_t i = 0; i < markers.size(); i += 37)
    EXPECT_EQ(road.mainRoad->marker(i), markers[i]);
  EXPECT_EQ(road.mainRoad->staleChunkCount(), 0u);
  // The road grew in every frame of this drive; far sections left all the same.
  EXPECT_GT(road.mainRoad->releasedCount(), 0u);
  EXPECT_TRUE(world.w.t.logLines.empty());
}

}  // namespace
}  // namespace mm
