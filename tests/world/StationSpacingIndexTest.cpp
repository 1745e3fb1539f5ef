// The spacing test from the grid answers as the walk over every station does, and the
// gas-station spawner forgets the tries of tiles that are gone.
#include "world/StationSpacingIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "world/GasStationSpawner.h"

namespace mm {
namespace {

bool Walk(const std::vector<Vector3>& all, Vector3 p, float d) {
  for (const Vector3& q : all)
    if (Vector3::HorizontalDistance(q, p) < d) return true;
  return false;
}

TEST(StationSpacingIndex, AnswersAsTheWalk) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-20000, 20000);
  std::vector<Vector3> all;
  StationSpacingIndex index;
  int closer = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vector3 p{u(rng), 0, u(rng)};
    for (float d : {500.0f, 499.99f, 1200.0f}) {
      const bool want = Walk(all, p, d);
      EXPECT_EQ(index.AnyCloserThan(all, p, d), want) << ToString(p) << " " << d;
      closer += want;
    }
    if (i % 3 == 0) {
      all.push_back(p);
      index.Add(p);
    }
  }
  EXPECT_GT(closer, 100);
  // Exactly the distance away is allowed; just inside is not.
  const std::vector<Vector3> one{{0, 0, 0}};
  StationSpacingIndex i1;
  i1.Add(one[0]);
  EXPECT_FALSE(i1.AnyCloserThan(one, {300, 0, 400}, 500));
  EXPECT_TRUE(i1.AnyCloserThan(one, {300, 0, 399.99f}, 500));
  EXPECT_TRUE(i1.AnyCloserThan(one, {300, 80, 399.99f}, 500));  // height plays no part
}

TEST(StationSpacingIndex, OddPointsAndDistancesAndAReplacedListFallBackToTheWalk) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<Vector3> all{{0, 0, 0}, {inf, 0, 0}, {NAN, 0, 5}, {1e30f, 0, 1e30f}};
  StationSpacingIndex index;
  for (const Vector3& q : all) index.Add(q);
  for (Vector3 p : {Vector3{10, 0, 10}, Vector3{NAN, 0, 0}, Vector3{1e30f, 0, 1e30f},
                    Vector3{inf, 0, 0}, Vector3{-1e20f, 0, 3}})
    for (float d : {500.0f, 0.0f, -1.0f, inf, NAN, 1e30f})
      EXPECT_EQ(index.AnyCloserThan(all, p, d), Walk(all, p, d)) << ToString(p) << " " << d;
  // A list set anew (as tests and saves may) is indexed anew.
  std::vector<Vector3> other{{5000, 0, 5000}};
  EXPECT_FALSE(index.AnyCloserThan(other, {10, 0, 10}, 500));
  EXPECT_TRUE(index.AnyCloserThan(other, {5010, 0, 5000}, 500));
}

TEST(GasStationSpawner, TriesOfDestroyedTilesAreForgotten) {
  test::WorldEngine w(4);
  Engine& e = w.engine();
  GameObject& o = test::Inactive(e, "Stations");
  auto& s = o.AddComponent<GasStationSpawner>();
  s.gasStationPrefabs = {test::StationTemplate()};
  s.spawnChance = 0;  // every try ends at its draw
  o.SetActive(true);
  GameObject& kept = e.CreateObject("Chunk_kept");
  s.SpawnGasStationOnPlane(&kept);
  for (int i = 0; i < 1000; ++i) {
    GameObject& tile = e.CreateObject("Chunk_" + std::to_string(i));
    s.SpawnGasStationOnPlane(&tile);
    EXPECT_TRUE(s.WasProcessed(tile));
    e.Destroy(&tile);
    e.Tick(1.0f / 60);
  }
  EXPECT_LT(s.processedPlanes.size(), 200u);
  EXPECT_TRUE(s.WasProcessed(kept));
  // The live tile keeps its one try.
  const std::size_t n = s.processedPlanes.size();
  s.SpawnGasStationOnPlane(&kept);
  EXPECT_EQ(s.processedPlanes.size(), n);
}

}  // namespace
}  // namespace mm
