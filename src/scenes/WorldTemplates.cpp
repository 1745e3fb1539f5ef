#include "scenes/WorldTemplates.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "platform/Physics.h"
#include "scenes/CombatContent.h"
#include "scenes/Models.h"
#include "scenes/SceneParts.h"
#include "scenes/StationShop.h"

namespace mm::scenes {

namespace {

constexpr int kTileCells = 50;  // 2 m quads: smooth dunes, cheap collisions
// Far away the sand is drawn coarser: 4 m quads beyond 40 m, 10 m quads beyond 150 m. The
// coarse grids share the fine grid's corners, and tile edges lie flat, so no seam opens
// between tiles drawn at different detail.
constexpr int kTileLodCells[2] = {25, 10};
constexpr float kTileLodDistance[2] = {40, 150};
// A cactus beyond this distance is drawn with fewer sides.
constexpr float kCactusLodDistance = 45;

// Where creatures wait, a little above the ground so they settle on it by gravity: off the
// tile's centre, and well behind each station's shop, away from the road in front. A station
// creature stands beyond its senses' reach from the pumps and the shop's door even at the
// smallest station size, so a player can fill a canister or step into the shop (and learn
// the creature is there from its roar) before it comes; the back room is within its reach.
constexpr Vector3 kTileCreatureSpot{24, 0.4f, -18};
constexpr Vector3 kStationACreatureSpot{0, 0.4f, -31};
constexpr Vector3 kStationBCreatureSpot{-7, 0.4f, -29};

TemplateRef MakeTemplate(std::string name, std::function<void(GameObject&)> build) {
  return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}

// Ground: a renderer spanning exactly one cell (its box decides the grid) and a mesh
// collider of the same surface, on the root the tile generator names.
// The tile's sand drawn coarser with distance, from the same surface.
std::vector<platform::MeshRenderer::Lod> SandTileLods(std::uint32_t variant) {
  std::vector<platform::MeshRenderer::Lod> lods;
  for (int i = 0; i < 2; ++i)
    lods.push_back({models::MakeSandTile(kCellSize, kTileLodCells[i], kDuneDepth, variant),
                    kTileLodDistance[i]});
  return lods;
}

void DressTile(GameObject& root, const MeshRef& mesh, const platform::MaterialRef& material,
               std::vector<platform::MeshRenderer::Lod> lods) {
  root.layer = Layers::Ground;
  auto& r = AddMesh(root, mesh, material);
  r.castShadows = false;
  r.lods = std::move(lods);
  auto& c = root.AddComponent<platform::MeshCollider>(mesh);
  c.SetFriction(0.8f);
}

void BuildCactus(GameObject& root, const MeshRef& mesh, const MeshRef& far,
                 const platform::MaterialRef& material) {
  root.layer = Layers::Props;
  AddMesh(root, mesh, material).lods = {{far, kCactusLodDistance}};
  // On the root, which the scatterer names "Cactus_n": the road clears props by that name.
  root.AddComponent<platform::CapsuleCollider>(Vector3{0, 1.85f, 0}, 0.38f, 4.7f);
  root.AddComponent<platform::BoxCollider>(Vector3{-0.05f, 2.7f, 0}, Vector3{2.3f, 2.0f, 0.5f});
}

void BuildCliff(GameObject& root, const MeshRef& mesh, const platform::MaterialRef& material) {
  root.layer = Layers::Props;
  AddMesh(root, mesh, material);
  root.AddComponent<platform::MeshCollider>(mesh);
}

// A classic roadside station: forecourt, a shop behind with a back room, a canopy over two
// pumps with canisters beside them, a tall sign. It faces +z, toward the road it is placed
// beside, and keeps within 8 m of its origin on that side, clear of the asphalt 15 m away.
void BuildStationA(GameObject& root, const GameMaterials& m, const ItemKit& kit) {
  root.layer = Layers::Props;
  BoxPart(root, "Forecourt", {20, 0.6f, 17}, {0, -0.22f, -1.5f}, m.concrete, true);
  ShopLayout shop;
  shop.centre = {0, 0, -7};
  shop.size = {12, 3.6f, 7};
  shop.doorX = 0;
  shop.backRoom = 2.5f;
  shop.openingX = 3.5f;
  BuildShop(root, m, kit, shop);
  BoxPart(root, "Canopy", {14, 0.5f, 9}, {0, 5.0f, 3.0f}, m.canopy, false);
  BoxPart(root, "Canopy Trim", {14.2f, 0.3f, 9.2f}, {0, 4.7f, 3.0f}, m.roof, false);
  for (float x : {-5.5f, 5.5f})
    for (float z : {-0.5f, 6.5f})
      PillarPart(root, "Column", 0.2f, 4.6f, {x, 2.3f, z}, m.metal, true);
  for (float x : {-2.5f, 2.5f}) {
    BoxPart(root, "Pump Island", {1.2f, 0.24f, 3.2f}, {x, 0.2f, 3.0f}, m.concrete, true);
    BoxPart(root, "Pump", {0.8f, 1.7f, 0.6f}, {x, 1.17f, 3.0f}, m.pump, true);
    for (float z : {2.69f, 3.31f})
      BoxPart(root, "Pump Screen", {0.5f, 0.35f, 0.02f}, {x, 1.6f, z}, m.glass, false);
    BuildPumpSupplies(root, kit, {x, 0.08f, 3.0f});
  }
  PillarPart(root, "Sign Pole", 0.15f, 7, {8.5f, 3.5f, 6.5f}, m.metal, true);
  BoxPart(root, "Sign", {3, 1.6f, 0.3f}, {8.5f, 7.3f, 6.5f}, m.signPanel, false);
}

// A smaller stop: a kiosk to one side with a cot behind its shop, four pumps under a wide
// canopy, a water tower.
void BuildStationB(GameObject& root, const GameMaterials& m, const ItemKit& kit) {
  root.layer = Layers::Props;
  BoxPart(root, "Forecourt", {26, 0.6f, 15}, {0, -0.22f, 0.5f}, m.concrete, true);
  ShopLayout kiosk;
  kiosk.centre = {-8.5f, 0, -3.5f};
  kiosk.size = {6, 3.2f, 5};
  kiosk.doorX = 1.9f;
  kiosk.backRoom = 2.1f;
  kiosk.openingX = 1.9f;
  BuildShop(root, m, kit, kiosk);
  BoxPart(root, "Canopy", {13, 0.45f, 8}, {2.5f, 4.6f, 2.5f}, m.canopy, false);
  BoxPart(root, "Canopy Trim", {13.2f, 0.28f, 8.2f}, {2.5f, 4.33f, 2.5f}, m.pump, false);
  for (float x : {-3.2f, 8.2f})
    for (float z : {-0.8f, 5.8f})
      PillarPart(root, "Column", 0.18f, 4.3f, {x, 2.15f, z}, m.metal, true);
  for (float x : {0.5f, 4.5f}) {
    BoxPart(root, "Pump Island", {1.1f, 0.24f, 5.2f}, {x, 0.2f, 2.5f}, m.concrete, true);
    for (float z : {1.2f, 3.8f})
      BoxPart(root, "Pump", {0.7f, 1.6f, 0.55f}, {x, 1.12f, z}, m.pump, true);
    BuildPumpSupplies(root, kit, {x, 0.08f, 2.5f});
  }
  // The water tower behind.
  GameObject& tower = Child(root, "Water Tower", {9.5f, 0, -5});
  for (float x : {-1.2f, 1.2f})
    for (float z : {-1.2f, 1.2f})
      BoxPart(tower, "Tower Leg", {0.2f, 6, 0.2f}, {x, 3, z}, m.metal, false);
  tower.AddComponent<platform::BoxCollider>(Vector3{0, 3, 0}, Vector3{2.6f, 6, 2.6f});
  PillarPart(tower, "Tank", 1.8f, 2.6f, {0, 7.3f, 0}, m.metal, false);
  BoxPart(root, "Sign", {4, 1.2f, 0.25f}, {-9.5f, 2.8f, 6.0f}, m.signPanel, false);
  for (float x : {-11.0f, -8.0f})
    PillarPart(root, "Sign Post", 0.1f, 2.4f, {x, 1.2f, 6.0f}, m.metal, true);
}

}  // namespace

WorldTemplates MakeWorldTemplates(const GameMaterials& materials) {
  WorldTemplates t;
  const char* tileNames[3] = {"GroundTileA", "GroundTileB", "GroundTileC"};
  const RabbitKit rabbit = MakeRabbitKit();
  for (std::uint32_t v = 0; v < 3; ++v) {
    MeshRef mesh = models::MakeSandTile(kCellSize, kTileCells, kDuneDepth, v + 1);
    // A creature roams the second kind of tile, so a drive meets one now and then.
    const bool roamed = v == 1;
    t.groundTiles.push_back(MakeTemplate(
        tileNames[v],
        [mesh, lods = SandTileLods(v + 1), mat = materials.sand, rabbit, roamed](GameObject& r) {
          DressTile(r, mesh, mat, lods);
          if (roamed) PlaceMonsterRabbit(r, rabbit, kTileCreatureSpot, 200);
        }));
  }
  MeshRef cactus = models::MakeCactus(), farCactus = models::MakeCactus(models::kFarDetail);
  t.cactus = MakeTemplate("Cactus", [cactus, farCactus, mat = materials.vegetation](GameObject& r) {
    BuildCactus(r, cactus, farCactus, mat);
  });
  const struct {
    const char* name;
    Vector3 size;
  } cliffs[3] = {
      {"CliffMesa", {10, 8, 9}}, {"CliffRidge", {14, 4.5f, 7}}, {"CliffBoulder", {6, 4, 5}}};
  for (std::uint32_t v = 0; v < 3; ++v) {
    MeshRef rock = models::MakeRock(cliffs[v].size, v);
    t.cliffs.push_back(MakeTemplate(
        cliffs[v].name, [rock, mat = materials.rock](GameObject& r) { BuildCliff(r, rock, mat); }));
  }
  const ItemKit kit = MakeItemKit();
  t.items = MakeItemTemplates(kit);
  // Each station has a creature prowling behind its shop.
  t.gasStations.push_back(MakeTemplate("GasStationA", [materials, kit, rabbit](GameObject& r) {
    BuildStationA(r, materials, kit);
    PlaceMonsterRabbit(r, rabbit, kStationACreatureSpot, 160);
  }));
  t.gasStations.push_back(MakeTemplate("GasStationB", [materials, kit, rabbit](GameObject& r) {
    BuildStationB(r, materials, kit);
    PlaceMonsterRabbit(r, rabbit, kStationBCreatureSpot, 200);
  }));
  return t;
}

GameObject& BuildStartTile(SceneBuild& build, const GameMaterials& materials) {
  GameObject& tile = build.CreateObject("StartPlane");
  DressTile(tile, models::MakeSandTile(kCellSize, kTileCells, kDuneDepth, 0), materials.sand,
            SandTileLods(0));
  return tile;
}

}  // namespace mm::scenes
