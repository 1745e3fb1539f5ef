/*
 * Checks where a gas station is placed beside the road and when a tile gets none. Each test builds
 * a spawner with its own road markers, hands it a tile and looks for a child named "GasStation".
 * The spawner takes the marker nearest to the tile's centre, tries the spot 15 m to the left of
 * the road direction and then the one on the right. Tests of the random sequence copy the engine's
 * generator before the call and replay the draws on the copy. Objects stay in the shared engine
 * within a test, so scenes are set far apart or destroyed between cases.
 */
#include "world/GasStationSpawner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "support/TestSupport.h"
#include "world/PlaneGenerator.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

// The child named after the mark shows afterwards which template was instantiated.
TemplateRef Marked(std::string mark) {
  return std::make_shared<Template>(Template{"Station", [mark](GameObject& root) {
                                               root.engine().CreateObject(mark, &root.transform());
                                             }});
}

struct GasStationSpawnerTest : ::testing::Test {
  test::WorldEngine w{808, false};
  Engine& e() { return w.engine(); }
  // Builds the spawner on an inactive object, so templates, road and chance are in place before
  // activation. Each call adds another spawner with its own list of station positions, while
  // colliders from earlier calls remain in the world. The default chance of 1 lets every draw
  // pass.
  GasStationSpawner& Spawner(std::deque<Vector3> markers, float chance = 1) {
    GameObject& o = test::Inactive(e(), "Gas Station Spawner");
    GasStationSpawner& s = o.AddComponent<GasStationSpawner>();
    s.gasStationPrefabs = {Marked("A"), Marked("B")};
    s.roadGenerator = Ref<RoadGenerator>(test::Road(e(), std::move(markers)));
    s.spawnChance = chance;
    o.SetActive(true);
    return s;
  }
  // The station on `tile`, or null.
  GameObject* Station(GameObject& tile) {
    auto s = test::ChildrenNamed(tile, "GasStation");
    return s.empty() ? nullptr : s.front();
  }
};

// A millimetre is close enough for placements.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  test::ExpectNear(a, b, eps);
}

TEST_F(GasStationSpawnerTest, SingleMarkerStandsOnTheLeftAtMinusXThenOnTheOtherSide) {
  // A lone marker has no neighbour to give a direction and counts as running along +z, so left is
  // -x: 100 - 15 = 85.
  GasStationSpawner& s = Spawner({{100, 0, 200}});
  GameObject& t1 = test::Tile(e(), 100, {100, 0, 250});
  s.SpawnGasStationOnPlane(&t1);
  GameObject* st = Station(t1);
  ASSERT_TRUE(st);
  ExpectNear(st->transform().position(), {85, 0, 200});
  ExpectNear(st->transform().forward(), {1, 0, 0});  // facing the marker
  EXPECT_EQ(st->transform().parent(), &t1.transform());

  // The left spot taken: the station goes to the right; both taken: none, try used up.
  GasStationSpawner& s2 = Spawner({{100, 0, 2000}});
  // The rock is 5 m from the left spot (85) and 35 m from the right one (115), so it blocks just
  // the first.
  GameObject& rock = test::Blocker(e(), "Rock", {80, 0, 2000});
  GameObject& t2 = test::Tile(e(), 100, {100, 0, 2000});
  s2.SpawnGasStationOnPlane(&t2);
  ASSERT_TRUE(Station(t2));
  ExpectNear(Station(t2)->transform().position(), {115, 0, 2000});
  ExpectNear(Station(t2)->transform().forward(), {-1, 0, 0});
  (void)rock;

  GasStationSpawner& s3 = Spawner({{5000, 0, 0}});
  test::Blocker(e(), "Shed", {4985, 0, 0});
  test::Blocker(e(), "Shed", {5015, 0, 0});
  GameObject& t3 = test::Tile(e(), 100, {5000, 0, 0});
  s3.SpawnGasStationOnPlane(&t3);
  EXPECT_FALSE(Station(t3));
  // The tile is marked although nothing was placed, while the position list records successful
  // placements alone.
  EXPECT_TRUE(s3.WasProcessed(t3));
  EXPECT_TRUE(s3.spawnedStationPositions.empty());
}

TEST_F(GasStationSpawnerTest, OnAScaledTileTheStationKeepsItsWorldPoseAndScalesWithTheTile) {
  GasStationSpawner& s = Spawner({{100, 0, 200}});
  GameObject& tile = test::Tile(e(), 100, {100, 0, 250});
  // The station's world position must not be doubled by the parent's scale: 15 m left of the
  // marker becomes a local x of (85 - 100) / 2 = -7.5.
  tile.transform().SetLocalScale({2, 2, 2});
  Random replica = e().random();
  s.SpawnGasStationOnPlane(&tile);
  // The chance is drawn even when it is 1, so the copy has to skip one number before the scale.
  replica.value();
  const float k = replica.Range(0.8f, 1.2f);
  GameObject* st = Station(tile);
  ASSERT_TRUE(st);
  ExpectNear(st->transform().position(), {85, 0, 200});
  ExpectNear(st->transform().forward(), {1, 0, 0});
  // The drawn scale is kept as the local one, so the world scale is the tile's 2 times k.
  EXPECT_EQ(st->transform().localScale(), Vector3(k, k, k));
  ExpectNear(st->transform().lossyScale(), Vector3(2 * k, 2 * k, 2 * k), 1e-5f);
}

TEST_F(GasStationSpawnerTest, DrawsChanceThenScaleThenTemplate) {
  // The tile's centre at z = 40 is 10 m from the second marker and 40 m from the first, so the
  // second is used.
  GasStationSpawner& s = Spawner({{0, 0, 0}, {0, 0, 50}});
  GameObject& tile = test::Tile(e(), 100, {0, 0, 40});
  Random replica = e().random();
  s.SpawnGasStationOnPlane(&tile);
  replica.value();
  const float k = replica.Range(0.8f, 1.2f);
  const int t = replica.Range(0, 2);
  GameObject* st = Station(tile);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->name, "GasStation");
  EXPECT_EQ(st->transform().localScale(), Vector3(k, k, k));
  EXPECT_EQ(st->transform().GetChild(0)->gameObject().name, t == 0 ? "A" : "B");
  // Matching next numbers show that choosing a marker and a side takes nothing from the random
  // sequence.
  EXPECT_EQ(replica.NextU32(), e().random().NextU32());
  ASSERT_EQ(s.spawnedStationPositions.size(), 1u);
  EXPECT_EQ(s.spawnedStationPositions[0], st->transform().position());
}

TEST_F(GasStationSpawnerTest, ATileHasOneTryWhateverItsOutcome) {
  GasStationSpawner& s = Spawner({{0, 0, 0}}, 0);
  GameObject& tile = test::Tile(e());
  Random replica = e().random();
  const float first = replica.value();
  // A draw of exactly 0 would equal the chance and pass, so the test first makes sure this seed
  // does not give one.
  ASSERT_GT(first, 0.0f);
  s.SpawnGasStationOnPlane(&tile);  // the draw is above a chance of 0
  EXPECT_FALSE(Station(tile));
  s.spawnChance = 1;
  s.SpawnGasStationOnPlane(&tile);  // no second chance, and no draw
  EXPECT_FALSE(Station(tile));
  EXPECT_EQ(replica.NextU32(), e().random().NextU32());

  // A draw equal to the chance goes on.
  GameObject& other = test::Tile(e());
  // Drawing from a temporary copy reveals the next number without advancing the engine, so the
  // spawner then draws exactly its own chance.
  s.spawnChance = Random(e().random()).value();
  s.SpawnGasStationOnPlane(&other);
  EXPECT_TRUE(Station(other));
}

TEST_F(GasStationSpawnerTest, DistanceLimitsAllowTheirExactValues) {
  struct Case {
    const char* name;
    Vector3 tileCentre;
    std::vector<Vector3> earlier;
    bool placed;
  };
  // One marker at the origin: the station's spot is (-15, 0, 0).
  const std::vector<Case> cases = {
      {"nearest marker exactly 600 m away", {600, 0, 0}, {}, true},
      {"nearest marker beyond 600 m", {600.5f, 0, 0}, {}, false},
      {"earlier station exactly 500 m away", {0, 0, 0}, {{-15, 0, 500}}, true},
      {"earlier station just inside 500 m", {0, 0, 0}, {{-15, 0, 499.9f}}, false},
      {"earlier station's height plays no part", {0, 0, 0}, {{-15, 400, 500}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GasStationSpawner& s = Spawner({{0, 0, 0}});
    // Positions are written straight into the list with no objects behind them, so the distance
    // rule alone can reject the spot, not the collider check.
    s.spawnedStationPositions = c.earlier;
    GameObject& tile = test::Tile(e(), 100, c.tileCentre);
    s.SpawnGasStationOnPlane(&tile);
    EXPECT_EQ(Station(tile) != nullptr, c.placed);
    EXPECT_EQ(s.spawnedStationPositions.size(), c.earlier.size() + (c.placed ? 1 : 0));
    // Immediate removal takes the station along with its tile; otherwise it would occupy the same
    // spot in the next case.
    e().DestroyImmediate(&tile);
  }
}

TEST_F(GasStationSpawnerTest, NearestMarkerTieGoesToTheLowerIndexAndSetsTheDirection) {
  // Both markers 100 m from the tile's centre; index 0 runs toward index 1 (-z), so its
  // left side is +x.
  GasStationSpawner& s = Spawner({{0, 0, 100}, {0, 0, -100}});
  GameObject& tile = test::Tile(e());
  s.SpawnGasStationOnPlane(&tile);
  ASSERT_TRUE(Station(tile));
  // A z of 100 shows that index 0 won the tie; index 1 would have put the station at z = -100.
  ExpectNear(Station(tile)->transform().position(), {15, 0, 100});

  // The last marker takes its direction from the one before it: +x, left side +z.
  GasStationSpawner& s2 = Spawner({{0, 0, 3000}, {50, 0, 3000}});
  // The last marker is 10 m from this centre and the first one 60 m, so the last is chosen.
  GameObject& t2 = test::Tile(e(), 100, {60, 0, 3000});
  s2.SpawnGasStationOnPlane(&t2);
  ASSERT_TRUE(Station(t2));
  ExpectNear(Station(t2)->transform().position(), {50, 0, 3015});
}

TEST_F(GasStationSpawnerTest, FreeSpotIgnoresGroundRoadAndProps) {
  struct Case {
    const char* name;
    bool taken;
  };
  // Names decide what may be built over. The comparison is case-sensitive, so "cactus" blocks
  // although "Cactus_3" does not.
  const std::vector<Case> cases = {
      {"Start Plane", false}, {"Chunk_0_0", false}, {"Road Chunk 2", false}, {"Cactus_3", false},
      {"Cliff_0", false},     {"GasStation", true}, {"Rock", true},          {"cactus", true},
  };
  GasStationSpawner& s = Spawner({{0, 0, 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& b = test::Blocker(e(), c.name, {30.5f, 0, 0});
    EXPECT_EQ(s.IsPositionOccupied({0, 0, 0}), c.taken);
    e().DestroyImmediate(&b);
  }
}

TEST_F(GasStationSpawnerTest, HeightOffTheRoadTiltsTheStationTowardTheMarker) {
  GasStationSpawner& s = Spawner({{0, 0, 0}});
  s.spawnHeight = -15;
  GameObject& tile = test::Tile(e());
  s.SpawnGasStationOnPlane(&tile);
  ASSERT_TRUE(Station(tile));
  ExpectNear(Station(tile)->transform().position(), {-15, -15, 0});
  const Vector3 f = Station(tile)->transform().forward();
  // From (-15, -15, 0) to the marker at the origin is (15, 15, 0), a forward vector tilted up by
  // 45 degrees.
  ExpectNear(f, Vector3(15, 15, 0).normalized());
}

TEST_F(GasStationSpawnerTest, WithoutRoadOrMarkersOnlyTheChanceIsDrawn) {
  GasStationSpawner& s = Spawner({});
  GameObject& tile = test::Tile(e());
  Random replica = e().random();
  s.SpawnGasStationOnPlane(&tile);
  replica.value();
  EXPECT_EQ(replica.NextU32(), e().random().NextU32());
  s.roadGenerator.reset();
  GameObject& t2 = test::Tile(e());
  s.SpawnGasStationOnPlane(&t2);
  // The same copy is carried on from the first call, so each of the two failed tries must have
  // used exactly one number.
  replica.value();
  EXPECT_EQ(replica.NextU32(), e().random().NextU32());
  EXPECT_FALSE(Station(tile));
  EXPECT_FALSE(Station(t2));
  // No templates: nothing drawn and the tile is not marked.
  s.gasStationPrefabs.clear();
  GameObject& t3 = test::Tile(e());
  s.SpawnGasStationOnPlane(&t3);
  EXPECT_FALSE(s.WasProcessed(t3));
  EXPECT_EQ(replica.NextU32(), e().random().NextU32());
}

TEST_F(GasStationSpawnerTest, ReportsMissingReferences) {
  GameObject& o = test::Inactive(e(), "Gas Station Spawner");
  o.AddComponent<GasStationSpawner>();
  o.SetActive(true);
  // Activation with nothing assigned logs one line in all, not one for each absent reference.
  EXPECT_EQ(w.t.logLines,
            std::vector<std::string>{
                "GasStationSpawner: gasStationPrefabs или planeGenerator не установлены!"});
}

}  // namespace
}  // namespace mm
