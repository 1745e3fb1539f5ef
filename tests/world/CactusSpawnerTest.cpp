/*
 * Checks where cactuses are placed on a ground tile, and how many random draws that takes. The
 * draw tests copy the engine's generator before a spawn, replay the expected draws on the copy and
 * then compare the next word of both, so one draw too many or too few shows up. Copying after the
 * spawn would prove nothing. Other tests put roads, blockers or bare tiles in the world and look
 * at the resulting children, or read the engine's kept log lines.
 */
#include "world/CactusSpawner.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "world/PlaneGenerator.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

struct Fixture : ::testing::Test {
  test::WorldEngine w{4242, false};
  Engine& e() { return w.engine(); }
  // The object stays inactive while `setup` changes the fields, so the check made on activation
  // sees the final values; the missing-reference test depends on this order. Without a `setup` the
  // spawner has a cactus template but neither a road nor a plane generator.
  CactusSpawner& Spawner(const std::function<void(CactusSpawner&)>& setup = nullptr) {
    GameObject& o = test::Inactive(e(), "Cactus Spawner");
    CactusSpawner& s = o.AddComponent<CactusSpawner>();
    s.cactusPrefab = test::PropTemplate("Cactus", 0.5f);
    if (setup) setup(s);
    o.SetActive(true);
    return s;
  }
};

using CactusSpawnerTest = Fixture;

TEST_F(CactusSpawnerTest, RoadTestsAreStrictAndHorizontal) {
  struct Case {
    Vector3 p;
    bool onRoad;    // closer than 15 m
    bool tooClose;  // closer than 50 m
  };
  // Distances go to the markers at x 0 and x 100, not to the line joining them: {50, 0, 0} lies on
  // that line yet is 50 m from both, so it is neither on the road nor too close. Exactly 15 m and
  // exactly 50 m count as clear, and a height of 300 m changes nothing.
  const std::vector<Case> cases = {
      {{15, 0, 0}, false, true},       {{14.99f, 0, 0}, true, true}, {{0, 0, 50}, false, false},
      {{0, 0, 49.9f}, false, true},    {{50, 0, 0}, false, false},   {{0, 300, 10}, true, true},
      {{1000, 0, 1000}, false, false},
  };
  CactusSpawner& s = Spawner();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.p));
    EXPECT_FALSE(s.IsPositionOnRoad(c.p));  // no road generator: both tests pass
    EXPECT_FALSE(s.IsTooCloseToRoad(c.p));
  }
  RoadGenerator& road = test::Road(e(), {{0, 0, 0}, {100, 0, 0}});
  s.roadGenerator = Ref<RoadGenerator>(road);
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.p));
    EXPECT_EQ(s.IsPositionOnRoad(c.p), c.onRoad);
    EXPECT_EQ(s.IsTooCloseToRoad(c.p), c.tooClose);
  }
  // A generator with no markers answers as if there were no generator.
  road.roadMarkers.clear();
  EXPECT_FALSE(s.IsPositionOnRoad({0, 0, 0}));
  EXPECT_FALSE(s.IsTooCloseToRoad({0, 0, 0}));
}

TEST_F(CactusSpawnerTest, FreeSpotIgnoresOnlyGroundAndRoadNamesOfTheCarryingObject) {
  struct Case {
    const char* name;
    bool taken;
  };
  // Name matching is by part of the name and minds case: "MainRoad" is ignored, while "plane" and
  // "ROAD" take the spot.
  const std::vector<Case> cases = {
      {"Start Plane", false}, {"Chunk_1_2", false}, {"Road Chunk 3", false}, {"MainRoad", false},
      {"Cactus_0", true},     {"Cliff_1", true},    {"GasStation", true},    {"Rock", true},
      {"plane", true},        {"ROAD", true},
  };
  CactusSpawner& s = Spawner();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& b = test::Blocker(e(), c.name, {3.5f, 0, 0});  // reaches 1 m into the 3 m sphere
    EXPECT_EQ(s.IsPositionOccupied({0, 0, 0}), c.taken);
    // Removed at once, or this blocker would still occupy the spot when the next name is tried.
    e().DestroyImmediate(&b);
  }
  // The name of the very object that carries the collider counts, not its parent's.
  GameObject& parent = e().CreateObject("Chunk_0_0");
  test::Blocker(e(), "Rock", {1, 0, 0}, 1, &parent.transform());
  EXPECT_TRUE(s.IsPositionOccupied({0, 0, 0}));
  EXPECT_FALSE(s.IsPositionOccupied({20, 0, 0}));
}

TEST_F(CactusSpawnerTest, DrawsCountThenPositionsThenScalesAndNamesInOrder) {
  CactusSpawner& s = Spawner([](CactusSpawner& c) {
    c.cactusPrefab = test::Bare("Cactus");  // no collider: no spot is ever taken
  });
  GameObject& tile = test::Tile(e());
  Random replica = e().random();
  s.SpawnCactusesOnPlane(&tile);

  const int n = replica.Range(3, 9);
  const std::vector<GameObject*> props = test::ChildrenNamed(tile, "Cactus_");
  ASSERT_EQ(static_cast<int>(props.size()), n);
  for (int i = 0; i < n; ++i) {
    // Separate statements fix the order x, z, scale. Drawn inside one call's arguments, the order
    // would be up to the compiler and the replica could swap them.
    const float x = replica.Range(-48.0f, 48.0f);
    const float z = replica.Range(-48.0f, 48.0f);
    const float k = replica.Range(0.5f, 1.5f);
    GameObject& p = *props[static_cast<std::size_t>(i)];
    EXPECT_EQ(p.name, "Cactus_" + std::to_string(i));
    // Exact equality is fair here, because both sides come from the same words of the stream.
    EXPECT_EQ(p.transform().position(), Vector3(x, 0, z));
    EXPECT_EQ(p.transform().localScale(), Vector3(k, k, k));
    EXPECT_EQ(p.transform().rotation(), Quaternion::identity());
  }
  // Equal next words mean the spawner used exactly the draws replayed above.
  EXPECT_EQ(replica.NextU32(), e().random().NextU32());
}

TEST_F(CactusSpawnerTest, RejectedTriesStillDrawTwiceEachUpToMaxAttempts) {
  CactusSpawner& s = Spawner();
  s.roadGenerator = Ref<RoadGenerator>(test::Road(e(), {{0, 0, 0}}));
  GameObject& tile = test::Tile(e(), 20);  // every spot lies within 15 m of the marker
  Random replica = e().random();
  s.SpawnCactusesOnPlane(&tile);
  EXPECT_TRUE(test::ChildrenNamed(tile, "Cactus_").empty());
  replica.Range(3, 9);
  // The 50 tries are shared by the whole tile, not given to each cactus: the count is at least 3,
  // yet 100 float draws are expected in all. A rejected try costs x and z but no scale. Plain
  // value() calls will do, as the amount drawn matters here and not the numbers.
  for (int i = 0; i < 50 * 2; ++i) replica.value();
  EXPECT_EQ(replica.NextU32(), e().random().NextU32());
}

TEST_F(CactusSpawnerTest, CountEdgeCases) {
  struct Case {
    const char* name;
    int minCount, maxCount, maxAttempts;
    int placed;
  };
  // With no road and a template without a collider, each try succeeds, so the number placed is the
  // smaller of count and attempts, and never below zero: 20 wanted with 4 attempts gives 4. The
  // last two rows have the largest int as maximum, where adding one for an exclusive upper bound
  // would overflow; their few attempts keep them quick.
  const std::vector<Case> cases = {
      {"minimum above maximum places the minimum", 5, 2, 50, 5},
      {"zero to zero", 0, 0, 50, 0},
      {"negative counts", -4, -1, 50, 0},
      {"no attempts", 3, 8, 0, 0},
      {"negative attempts", 3, 8, -3, 0},
      {"attempts cap the count", 20, 20, 4, 4},
      {"the largest count still draws once", INT_MAX, INT_MAX, 2, 2},
      {"a maximum of the largest int", INT_MAX - 1, INT_MAX, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CactusSpawner& s = Spawner([&c](CactusSpawner& cs) {
      cs.cactusPrefab = test::Bare("Cactus");
      cs.minCactusCount = c.minCount;
      cs.maxCactusCount = c.maxCount;
      cs.maxAttempts = c.maxAttempts;
    });
    GameObject& tile = test::Tile(e());
    Random replica = e().random();
    s.SpawnCactusesOnPlane(&tile);
    EXPECT_EQ(static_cast<int>(test::ChildrenNamed(tile, "Cactus_").size()), c.placed);
    // The count draw always happens, once: an integer draw takes the same two words of the
    // stream whatever its bounds.
    replica.Range(0, 2);
    const int tries = c.placed > 0 ? c.placed : 0;
    // Three floats for each cactus placed, x, z and scale: the row that places 4 takes 12 after
    // its count draw.
    for (int i = 0; i < tries * 3; ++i) replica.value();
    EXPECT_EQ(replica.NextU32(), e().random().NextU32());
  }
}

TEST_F(CactusSpawnerTest, MissingPlaneOrTemplateStopsWithoutADraw) {
  CactusSpawner& s = Spawner();
  Random before = e().random();
  s.SpawnCactusesOnPlane(nullptr);
  // Cleared after activation, so the template has to be checked on each spawn and not just at
  // creation.
  s.cactusPrefab = nullptr;
  GameObject& tile = test::Tile(e());
  s.SpawnCactusesOnPlane(&tile);
  // One comparison covers both calls: the null tile and the null template must each return before
  // the count is drawn.
  EXPECT_EQ(before.NextU32(), e().random().NextU32());
  EXPECT_TRUE(test::ChildrenNamed(tile, "Cactus_").empty());
}

TEST_F(CactusSpawnerTest, ReportsMissingReferencesOnceWhenCreated) {
  const std::string line = "CactusSpawner: cactusPrefab или planeGenerator не установлены!";
  Spawner();  // no plane generator
  ASSERT_EQ(w.t.logLines, std::vector<std::string>{line});
  GameObject& pg = test::Inactive(e(), "Plane Generator");
  PlaneGenerator& gen = pg.AddComponent<PlaneGenerator>();
  pg.SetActive(true);
  Spawner([&gen](CactusSpawner& s) { s.planeGenerator = Ref<PlaneGenerator>(gen); });
  // Still one line: a spawner with both references set adds nothing.
  EXPECT_EQ(w.t.logLines.size(), 1u);
  Spawner([&gen](CactusSpawner& s) {
    s.planeGenerator = Ref<PlaneGenerator>(gen);
    s.cactusPrefab = nullptr;
  });
  // The template alone is missing this time, and the same line comes again, once for this spawner.
  EXPECT_EQ(w.t.logLines, (std::vector<std::string>{line, line}));
}

TEST_F(CactusSpawnerTest, PropsKeepClearOfEachOtherAndTheRoad) {
  // The default template is kept because its collider is what makes a placed cactus block later
  // ones. Thirty may not fit, so the test asks for some rather than for all.
  CactusSpawner& s = Spawner([](CactusSpawner& c) {
    c.minCactusCount = 30;
    c.maxCactusCount = 30;
    c.maxAttempts = 200;
  });
  s.roadGenerator =
      Ref<RoadGenerator>(test::Road(e(), {{-40, 0, -60}, {-40, 0, -10}, {-40, 0, 40}}));
  GameObject& tile = test::Tile(e());
  s.SpawnCactusesOnPlane(&tile);
  const auto props = test::ChildrenNamed(tile, "Cactus_");
  ASSERT_FALSE(props.empty());
  for (GameObject* a : props) {
    for (Vector3 m : {Vector3{-40, 0, -60}, Vector3{-40, 0, -10}, Vector3{-40, 0, 40}})
      EXPECT_GE(Vector3::HorizontalDistance(a->transform().position(), m), 50.0f);
    for (GameObject* b : props) {
      if (a == b) continue;
      EXPECT_GT(Vector3::Distance(a->transform().position(), b->transform().position()), 3.0f);
    }
  }
}

TEST_F(CactusSpawnerTest, ScaleIsRelativeToTheTile) {
  CactusSpawner& s = Spawner([](CactusSpawner& c) {
    c.cactusPrefab = test::Bare("Cactus");
    c.minCactusCount = c.maxCactusCount = 1;
  });
  GameObject& tile = test::Tile(e());
  tile.transform().SetLocalScale({2, 2, 2});
  s.SpawnCactusesOnPlane(&tile);
  const auto props = test::ChildrenNamed(tile, "Cactus_");
  ASSERT_EQ(props.size(), 1u);
  const float k = props[0]->transform().localScale().x;
  // The drawn scale stays the local one and the tile's multiplies it: a draw of 0.8 on this tile
  // shows as 1.6 in the world.
  EXPECT_NEAR(props[0]->transform().lossyScale().x, 2 * k, 1e-5f);
}

TEST_F(CactusSpawnerTest, TileWithoutRendererOrColliderGivesA50MetreSquare) {
  CactusSpawner& s = Spawner([](CactusSpawner& c) {
    c.cactusPrefab = test::Bare("Cactus");
    c.minCactusCount = c.maxCactusCount = 40;
    c.maxAttempts = 40;
  });
  GameObject& tile = e().CreateObject("Chunk_9_9");
  // Away from the origin, so bounds that ignored the tile's position would fail.
  tile.transform().SetPosition({1000, 0, 500});
  EXPECT_EQ(s.GetPlaneBounds(tile), Bounds({1000, 0, 500}, {50, 50, 50}));
  s.SpawnCactusesOnPlane(&tile);
  for (GameObject* p : test::ChildrenNamed(tile, "Cactus_")) {
    // The square reaches 25 m each way from its centre; a limit of 23 keeps cactuses 2 m inside
    // the edge.
    EXPECT_LE(std::fabs(p->transform().position().x - 1000), 23.0f);
    EXPECT_LE(std::fabs(p->transform().position().z - 500), 23.0f);
  }
}

}  // namespace
}  // namespace mm
