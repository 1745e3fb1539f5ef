/*
 * Checks the endless ground: a grid of tiles that follows the player. Activation measures the
 * start tile, which fixes the cell size and the grid's origin, and records it as cell (0, 0). Each
 * frame then fills the 3 x 3 block around the player's cell and afterwards drops tiles too far
 * away, so the order of these two passes shows in several tests. New tiles are also dressed by the
 * scatter spawners, whose random draws are replayed on a copy of the engine's generator.
 */
#include "world/PlaneGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "world/CactusSpawner.h"
#include "world/CliffSpawner.h"
#include "world/GasStationSpawner.h"

namespace mm {
namespace {

// The ground piece gives the tile measurable bounds, and the one-letter child tells later which
// template was used.
TemplateRef MarkedTile(std::string mark, float size = 100) {
  return std::make_shared<Template>(Template{"Plane Tile", [mark, size](GameObject& root) {
                                               test::AddGround(root, size);
                                               root.engine().CreateObject(mark, &root.transform());
                                             }});
}

// Finds the mark by its one-letter name, which props such as "Cactus_0" cannot match. Returns an
// empty string for a tile without a mark, such as the start tile.
std::string MarkOf(const GameObject& tile) {
  for (Transform* c : tile.transform().children())
    if (c->gameObject().name.size() == 1) return c->gameObject().name;
  return "";
}

// Holds one engine and builds the scene on demand. The start and player pointers refer to objects
// that live in the engine; start stays null when a scene is made without a start tile.
struct PlaneGeneratorTest : ::testing::Test {
  test::WorldEngine w{2024, false};
  Engine& e() { return w.engine(); }
  GameObject* start = nullptr;
  GameObject* player = nullptr;

  // Builds the start tile, the player and the generator, and activates the generator last, since
  // activation already measures and dresses the start tile. The setup callback runs after the
  // defaults are filled in and before activation, so it can override any of them and affect the
  // start tile too.
  PlaneGenerator& Make(const std::function<void(PlaneGenerator&)>& setup = nullptr,
                       Vector3 startAt = {}, float startSize = 100, bool withStart = true) {
    if (withStart) {
      start = &e().CreateObject("Start Plane");
      start->transform().SetPosition(startAt);
      test::AddGround(*start, startSize);
      start->SetActive(false);  // the generator activates it
    }
    player = &e().CreateObject("Player");
    GameObject& o = test::Inactive(e(), "Plane Generator");
    PlaneGenerator& g = o.AddComponent<PlaneGenerator>();
    if (withStart) g.startPlane = Ref<GameObject>(start);
    g.player = Ref<GameObject>(player);
    g.planePrefabs = {MarkedTile("A"), MarkedTile("B")};
    if (setup) setup(g);
    o.SetActive(true);
    return g;
  }
  void Frame() { e().Tick(1.0f / 60); }
  // Looks a cell up without inserting it; the [] operator would add an empty entry and change the
  // counts the tests compare.
  GameObject* TileAt(PlaneGenerator& g, int x, int z) {
    auto it = g.chunks.find(TileKey{x, 0, z});
    return it == g.chunks.end() ? nullptr : it->second.get();
  }
};

TEST_F(PlaneGeneratorTest, FirstFrameFillsTheEightCellsAroundTheStartTileInCellOrder) {
  PlaneGenerator& g = Make();
  EXPECT_TRUE(start->activeSelf());
  EXPECT_FLOAT_EQ(g.chunkSizeX, 100);
  EXPECT_FLOAT_EQ(g.chunkSizeZ, 100);
  EXPECT_EQ(g.startPlaneCenter, Vector3(0, 0, 0));
  // Activation registers the start tile alone; the neighbours wait for the first frame.
  ASSERT_EQ(g.chunks.size(), 1u);
  Random replica = e().random();
  Frame();
  ASSERT_EQ(g.chunks.size(), 9u);
  // x is the outer loop and z the inner one, with the start cell left out. The template draws
  // below are replayed in this same order, so a different order would assign the wrong marks.
  const int order[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  for (const auto& c : order) {
    GameObject* t = TileAt(g, c[0], c[1]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "Chunk_" + std::to_string(c[0]) + "_" + std::to_string(c[1]));
    EXPECT_EQ(t->transform().position(), Vector3(c[0] * 100.0f, 0, c[1] * 100.0f));
    EXPECT_EQ(t->transform().rotation(), Quaternion::identity());
    EXPECT_EQ(t->transform().parent(), nullptr);
    EXPECT_TRUE(t->activeSelf());
    EXPECT_EQ(MarkOf(*t), replica.Range(0, 2) == 0 ? "A" : "B");
  }
  EXPECT_EQ(TileAt(g, 0, 0), start);
  EXPECT_EQ(replica.NextU32(), e().random().NextU32());
}

TEST_F(PlaneGeneratorTest, CellsFloorTowardMinusInfinityFromTheStartTileCentre) {
  PlaneGenerator& g = Make(nullptr, {30, 7, -20});
  // The start tile's height of 7 is dropped from the grid's origin.
  EXPECT_EQ(g.startPlaneCenter, Vector3(30, 0, -20));
  EXPECT_EQ(g.GetChunkCoordinates({30, 0, -20}), (TileKey{0, 0, 0}));
  // Cell edges run through the start tile's centre, not its border: (29.5 - 30) / 100 = -0.005
  // floors to -1, although the point still lies on the start tile.
  EXPECT_EQ(g.GetChunkCoordinates({29.5f, 50, -20}), (TileKey{-1, 0, 0}));
  EXPECT_EQ(g.GetChunkCoordinates({130, 0, 80}), (TileKey{1, 0, 1}));
  // (-171 - 30) / 100 = -2.01 floors to -3, and (-121 + 20) / 100 = -1.01 floors to -2. Truncation
  // would give -2 and -1.
  EXPECT_EQ(g.GetChunkCoordinates({-171, 0, -121}), (TileKey{-3, 0, -2}));
  player->transform().SetPosition({29.5f, 0, -20});
  Frame();
  // Cell (-1, 0): the block spans -2 .. 0 in x; created tiles stand at height 0.
  ASSERT_TRUE(TileAt(g, -2, -1));
  EXPECT_FALSE(TileAt(g, 1, 0));
  EXPECT_EQ(TileAt(g, -2, 1)->transform().position(), Vector3(30 - 200, 0, -20 + 100));
}

TEST_F(PlaneGeneratorTest, UnloadMeasuresInThreeDimensionsAndKeepsTheStartTile) {
  PlaneGenerator& g = Make();
  Frame();
  // The player is now in cell (4, 0), so the new block spans x from 3 to 5.
  player->transform().SetPosition({400, 0, 0});
  Frame();
  EXPECT_TRUE(TileAt(g, 1, 0));    // exactly 300 m away: stays
  EXPECT_FALSE(TileAt(g, 1, 1));   // 316 m
  EXPECT_FALSE(TileAt(g, -1, 0));  // 500 m
  EXPECT_FALSE(TileAt(g, 0, 1));
  EXPECT_EQ(TileAt(g, 0, 0), start);  // never unloaded
  for (int x = 3; x <= 5; ++x)
    for (int z = -1; z <= 1; ++z) EXPECT_TRUE(TileAt(g, x, z)) << x << "," << z;
  // This reference does not keep the tile alive; it turns false once the tile is destroyed.
  Ref<GameObject> kept(TileAt(g, 1, 0));
  // One metre of height lengthens the distance to the square root of 90001, just over 300 m, while
  // the player's cell stays the same.
  player->transform().SetPosition({400, 1, 0});  // the height counts
  Frame();
  EXPECT_FALSE(TileAt(g, 1, 0));
  EXPECT_FALSE(kept);  // destroyed with the frame
  EXPECT_TRUE(start->alive());
}

TEST_F(PlaneGeneratorTest, ADestroyedTileIsForgottenAndItsCellFilledAgain) {
  PlaneGenerator& g = Make();
  Frame();
  GameObject* old = TileAt(g, 1, 1);
  e().Destroy(old);
  Frame();  // destroyed at the end of this frame
  Frame();  // the unload pass forgets it
  // The fill pass runs before the unload pass and still sees the dead tile's entry, so the cell
  // stays empty until the following frame.
  EXPECT_EQ(g.chunks.count(TileKey{1, 0, 1}), 0u);
  Frame();  // and the block fills it anew
  ASSERT_TRUE(TileAt(g, 1, 1));
  EXPECT_EQ(TileAt(g, 1, 1)->name, "Chunk_1_1");

  // The start tile, once gone, leaves its cell empty for good.
  e().Destroy(start);
  // Four frames are more than the three that brought the other tile back, so a refill would have
  // shown by now.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(g.chunks.count(TileKey{0, 0, 0}), 0u);
  EXPECT_EQ(g.chunks.size(), 8u);
}

TEST_F(PlaneGeneratorTest, EmptyTemplateListFreezesTheGround) {
  PlaneGenerator& g = Make();
  Frame();
  g.planePrefabs.clear();
  // At 5000 m every old tile is beyond the unload distance. All nine stay because an empty
  // template list stops unloading as well as filling.
  player->transform().SetPosition({5000, 0, 0});
  Frame();
  EXPECT_EQ(g.chunks.size(), 9u);
  EXPECT_TRUE(TileAt(g, 1, 1));
  EXPECT_EQ(g.GetRandomPrefab(), nullptr);
}

TEST_F(PlaneGeneratorTest, WithoutAGridTheStepStaysIdle) {
  {
    PlaneGenerator& g = Make(nullptr, {}, 100, false);  // no start tile
    // The object count and the random state are both compared, so an idle step may neither create
    // anything nor draw a number.
    const std::size_t objects = e().objectCount();
    Random before = e().random();
    Frame();
    EXPECT_TRUE(g.chunks.empty());
    EXPECT_EQ(e().objectCount(), objects);
    EXPECT_EQ(before.NextU32(), e().random().NextU32());
  }
  {
    test::WorldEngine w2(1, false);
    Engine& e2 = w2.engine();
    GameObject& flat = e2.CreateObject("Start Plane");
    // A mesh of zero width leaves no cell size in x to divide by, so there is no grid even though
    // the start tile exists.
    flat.AddComponent<platform::MeshRenderer>().mesh = primitives::MakePlane({0, 100});
    GameObject& p = e2.CreateObject("Player");
    GameObject& o = test::Inactive(e2, "Plane Generator");
    PlaneGenerator& g = o.AddComponent<PlaneGenerator>();
    g.startPlane = Ref<GameObject>(flat);
    g.player = Ref<GameObject>(p);
    g.planePrefabs = {MarkedTile("A")};
    o.SetActive(true);
    EXPECT_FALSE(g.HasGrid());
    // On a 100 m grid this position would lie outside the start cell and call for new tiles.
    p.transform().SetPosition({250, 0, 30});
    e2.Tick(1.0f / 60);
    EXPECT_EQ(g.chunks.size(), 1u);  // the start tile alone
  }
}

TEST_F(PlaneGeneratorTest, StartTileIsDressedWhenCreatedAndNewTilesUnderTheirSwitches) {
  GameObject& so = test::Inactive(e(), "Spawners");
  CactusSpawner& cactus = so.AddComponent<CactusSpawner>();
  cactus.cactusPrefab = test::PropTemplate("Cactus", 0.5f);
  CliffSpawner& cliff = so.AddComponent<CliffSpawner>();
  cliff.cliffPrefabs = {test::PropTemplate("Cliff", 2)};
  // The spawners are activated before the generator, which uses them during its own activation.
  so.SetActive(true);
  PlaneGenerator& g = Make([&](PlaneGenerator& pg) {
    pg.cactusSpawner = Ref<CactusSpawner>(cactus);
    pg.cliffSpawner = Ref<CliffSpawner>(cliff);
    pg.spawnCliffs = false;
  });
  EXPECT_FALSE(test::ChildrenNamed(*start, "Cactus_").empty());
  EXPECT_TRUE(test::ChildrenNamed(*start, "Cliff_").empty());
  // Swapping the switches now affects new tiles; the start tile was dressed during activation with
  // the old values.
  g.spawnCliffs = true;
  g.spawnCactuses = false;
  Frame();
  GameObject* t = TileAt(g, 1, 1);
  ASSERT_TRUE(t);
  EXPECT_TRUE(test::ChildrenNamed(*t, "Cactus_").empty());
  EXPECT_FALSE(test::ChildrenNamed(*t, "Cliff_").empty());
}

TEST_F(PlaneGeneratorTest, ANewTileDrawsTemplateThenCactusesThenCliffsThenStation) {
  GameObject& so = test::Inactive(e(), "Spawners");
  CactusSpawner& cactus = so.AddComponent<CactusSpawner>();
  cactus.cactusPrefab = test::Bare("Cactus");
  CliffSpawner& cliff = so.AddComponent<CliffSpawner>();
  cliff.cliffPrefabs = {test::Bare("Cliff")};
  GasStationSpawner& gas = so.AddComponent<GasStationSpawner>();
  gas.gasStationPrefabs = {test::Bare("Station")};
  so.SetActive(true);
  PlaneGenerator& g = Make([&](PlaneGenerator& pg) {
    pg.spawnCactuses = pg.spawnCliffs = pg.spawnGasStations = false;  // not the start tile
    pg.cactusSpawner = Ref<CactusSpawner>(cactus);
    pg.cliffSpawner = Ref<CliffSpawner>(cliff);
    pg.gasStationSpawner = Ref<GasStationSpawner>(gas);
  });
  // Switching the spawners on after activation leaves the start tile bare, so its colliders and
  // draws cannot disturb the replay.
  g.spawnCactuses = g.spawnCliffs = g.spawnGasStations = true;
  // Seven of the eight cells are taken, so one frame makes exactly the tile (1, 1).
  for (int x = -1; x <= 1; ++x)
    for (int z = -1; z <= 1; ++z)
      if (!(x == 0 && z == 0) && !(x == 1 && z == 1))
        g.chunks[TileKey{x, 0, z}] = Ref<GameObject>(e().CreateObject("Chunk_taken"));
  // Copied once the whole scene is ready, so the first number belongs to the new tile's template.
  Random r = e().random();
  Frame();
  GameObject* t = TileAt(g, 1, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(MarkOf(*t), r.Range(0, 2) == 0 ? "A" : "B");
  const int cactuses = r.Range(3, 9);
  for (int i = 0; i < cactuses; ++i) {
    // The bounds differ from the real position range, which does no harm: a float draw moves the
    // sequence on equally whatever its bounds, and the values are not compared here.
    r.Range(0.0f, 1.0f);  // x, z, scale
    r.Range(0.0f, 1.0f);
    r.Range(0.5f, 1.5f);
  }
  const int cliffs = r.Range(1, 4);
  for (int i = 0; i < cliffs; ++i) {
    r.Range(0.0f, 1.0f);  // x, z, scale, yaw, template
    r.Range(0.0f, 1.0f);
    r.Range(0.8f, 1.5f);
    r.Range(0.0f, 360.0f);
    // A list with a single template still costs a draw, although the index can only be 0.
    r.Range(0, 1);
  }
  r.value();  // the station's chance; no road generator ends the try there
  EXPECT_EQ(static_cast<int>(test::ChildrenNamed(*t, "Cactus_").size()), cactuses);
  EXPECT_EQ(static_cast<int>(test::ChildrenNamed(*t, "Cliff_").size()), cliffs);
  // The tile has used up its station try even though no station could be placed.
  EXPECT_TRUE(gas.WasProcessed(*t));
  EXPECT_EQ(r.NextU32(), e().random().NextU32());
}

TEST_F(PlaneGeneratorTest, TileBoxesComeFromTheRendererThenTheColliderThenA50MetreCube) {
  PlaneGenerator& g = Make();
  GameObject& props = test::Inactive(e(), "Props");  // never created: no log lines
  const CactusSpawner& cactuses = props.AddComponent<CactusSpawner>();
  const GasStationSpawner& stations = props.AddComponent<GasStationSpawner>();
  struct Case {
    const char* name;
    bool renderer, collider;
    Vector3 size, centre;  // of the box the generator and the scatterers measure
  };
  // The renderer is 80 x 60 m, the collider 40 x 30 m off centre by (5, 0, -7).
  const std::vector<Case> cases = {
      {"renderer and collider", true, true, {80, 0, 60}, {300, 0, 200}},
      {"collider only", false, true, {40, 2, 30}, {305, 0, 193}},
      {"neither", false, false, {50, 50, 50}, {300, 3, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& tile = e().CreateObject("Chunk_3_2");
    tile.transform().SetPosition({300, 3, 200});
    if (c.collider)
      tile.AddComponent<platform::BoxCollider>(Vector3(5, -3, -7), Vector3(40, 2, 30));
    if (c.renderer)
      tile.AddComponent<platform::MeshRenderer>().mesh = primitives::MakePlane({80, 60});
    float sx = 0, sz = 0;
    // The tile is not in the generator's map; measuring works on whatever object is passed in.
    g.GetPlaneBounds(tile, sx, sz);
    EXPECT_NEAR(sx, c.size.x, 1e-3f);
    EXPECT_NEAR(sz, c.size.z, 1e-3f);
    const Vector3 centre = g.GetPlaneCenterXZ(tile);
    EXPECT_NEAR(centre.x, c.centre.x, 1e-3f);
    // The centre's height is flattened to 0 in each case, even for the cube centred at a height of
    // 3.
    EXPECT_EQ(centre.y, 0);
    EXPECT_NEAR(centre.z, c.centre.z, 1e-3f);
    // The scatterers and the gas-station try measure the same box.
    for (const Bounds& b : {cactuses.GetPlaneBounds(tile), stations.GetPlaneBounds(tile)}) {
      EXPECT_NEAR(b.size.x, c.size.x, 1e-3f);
      EXPECT_NEAR(b.size.z, c.size.z, 1e-3f);
      EXPECT_NEAR(b.center.x, c.centre.x, 1e-3f);
      EXPECT_NEAR(b.center.z, c.centre.z, 1e-3f);
    }
    e().DestroyImmediate(&tile);
  }
}

TEST_F(PlaneGeneratorTest, NaNPositionMakesNoTileAndUnloadsNone) {
  PlaneGenerator& g = Make();
  Frame();
  // A distance computed from NaN compares false with the unload limit, so no tile counts as too
  // far away.
  player->transform().SetPosition({NAN, 0, NAN});
  Frame();
  EXPECT_EQ(g.chunks.size(), 9u);
}

TEST_F(PlaneGeneratorTest, TilesOfABlockBeyondTheUnloadDistanceAreRemadeEveryFrame) {
  // A limit of 150 m is shorter than the reach of the 3 x 3 block, so the fill pass creates tiles
  // that the unload pass drops right away.
  PlaneGenerator& g = Make([](PlaneGenerator& pg) { pg.unloadDistance = 150; });
  player->transform().SetPosition({99, 0, 99});  // far corner of cell (0, 0)
  Frame();
  // Tile (-1, -1) lies 282 m away: made and destroyed in the same frame.
  EXPECT_FALSE(TileAt(g, -1, -1));
  // This tile is centred at (100, 0, 100), under 2 m from the player, so it survives the unload
  // pass.
  EXPECT_TRUE(TileAt(g, 1, 1));
}

}  // namespace
}  // namespace mm
