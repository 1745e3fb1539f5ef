/*
 * Builds the small things a player can pick up from primitive meshes. MakeItemKit makes the meshes
 * and materials once; each builder then takes a bare root, has Dress give it a collider and a
 * body, hangs model children under it and marks what kind of item it is. MakeItemTemplates wraps
 * three of the builders so they can be run on new roots later. Mesh heights in the kit and offsets
 * in the builders come from the same constants and must change together.
 */
#include "scenes/ItemTemplates.h"

#include <memory>

#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "platform/Physics.h"
#include "player/CanisterFuel.h"
#include "player/CanisterOil.h"
#include "player/TakeObject.h"
#include "scenes/Materials.h"
#include "scenes/SceneParts.h"

namespace mm::scenes {

namespace {

// The common part: layer, a model child standing on the root's origin, a box collider a
// little larger than the model (small things are hard to aim at) and a light body.
void Dress(GameObject& root, const char* name, float height, Vector3 colliderSize, float mass) {
  root.name = name;
  root.layer = Layers::Items;
  // Centred at half the height, so a collider as tall as the item has its bottom on the root's
  // origin.
  root.AddComponent<platform::BoxCollider>(Vector3{0, height * 0.5f, 0}, colliderSize);
  auto& body = root.AddComponent<platform::Rigidbody>(mass);
  body.SetDrag(0.1f);
  body.SetAngularDrag(0.5f);
}

// `at` places the mesh's centre relative to the root, which is why the builders pass half heights.
GameObject& Model(GameObject& root, const MeshRef& mesh, const platform::MaterialRef& m, Vector3 at,
                  Quaternion rotation = Quaternion::identity()) {
  GameObject& o = Child(root, "Model", at, rotation);
  AddMesh(o, mesh, m).castShadows = false;
  return o;
}

}  // namespace

ItemKit MakeItemKit() {
  ItemKit k;
  // The body gives up 0.03 of the full height, exactly the cap's height, so the two together
  // measure kBottleHeight. The jerrycan (0.06) and the oil can (0.05) are split the same way.
  k.bottle = primitives::MakeCylinder(0.045f, kBottleHeight - 0.03f, 14);
  k.bottleCap = primitives::MakeCylinder(0.02f, 0.03f, 10);
  k.roll = primitives::MakeCylinder(0.05f, kRollHeight, 14);
  k.can = primitives::MakeCylinder(0.042f, kCanHeight, 14);
  k.jerrycan = primitives::MakeBox({0.18f, kJerrycanHeight - 0.06f, 0.36f});
  k.jerrycanCap = primitives::MakeCylinder(0.03f, 0.06f, 10);
  k.oilCan = primitives::MakeBox({0.16f, kOilCanHeight - 0.05f, 0.1f});
  k.oilSpout = primitives::MakeCylinder(0.018f, 0.05f, 10);
  k.shellBox = primitives::MakeBox({0.16f, kShellBoxHeight, 0.1f});
  k.water = MakeMaterial("Water Bottle", {0.45f, 0.72f, 0.95f, 1}, 0.8f);
  k.cap = MakeMaterial("Bottle Cap", {0.12f, 0.35f, 0.85f, 1}, 0.4f);
  k.cloth = MakeMaterial("Bandage", {0.95f, 0.94f, 0.9f, 1}, 0.05f);
  k.tin = MakeMaterial("Tin", {0.8f, 0.22f, 0.16f, 1}, 0.7f);
  k.fuelRed = MakeMaterial("Jerrycan", {0.78f, 0.1f, 0.06f, 1}, 0.45f);
  k.oilBlack = MakeMaterial("Oil Can", {0.12f, 0.12f, 0.11f, 1}, 0.5f);
  k.cardboard = MakeMaterial("Shell Box", {0.62f, 0.42f, 0.2f, 1}, 0.05f);
  return k;
}

void BuildWaterItem(GameObject& root, const ItemKit& kit) {
  Dress(root, "Water", kBottleHeight, {0.12f, kBottleHeight, 0.12f}, 0.5f);
  Model(root, kit.bottle, kit.water, {0, (kBottleHeight - 0.03f) * 0.5f, 0});
  // The cap's centre lies half its height below the top, so it spans the last 0.03 and meets the
  // body without a gap.
  Model(root, kit.bottleCap, kit.cap, {0, kBottleHeight - 0.015f, 0});
  root.AddComponent<TakeObject>().isWater = true;
}

void BuildBandageItem(GameObject& root, const ItemKit& kit) {
  // Heavy enough that the drop's push tosses it like the bottle instead of firing it away.
  Dress(root, "Bandage", kRollHeight, {0.13f, kRollHeight, 0.13f}, 0.5f);
  Model(root, kit.roll, kit.cloth, {0, kRollHeight * 0.5f, 0});
  root.AddComponent<TakeObject>().isBandageRoll = true;
}

void BuildCansItem(GameObject& root, const ItemKit& kit) {
  Dress(root, "Canned Food", kCanHeight, {0.11f, kCanHeight, 0.11f}, 0.4f);
  Model(root, kit.can, kit.tin, {0, kCanHeight * 0.5f, 0});
  root.AddComponent<TakeObject>().isCans = true;
}

void BuildFuelCanister(GameObject& root, const ItemKit& kit) {
  Dress(root, "Fuel Canister", kJerrycanHeight, {0.2f, kJerrycanHeight, 0.38f}, 4.0f);
  Model(root, kit.jerrycan, kit.fuelRed, {0, (kJerrycanHeight - 0.06f) * 0.5f, 0});
  // Off centre along z: with a radius of 0.03 the cap reaches 0.15, inside the box's half depth of
  // 0.18.
  Model(root, kit.jerrycanCap, kit.oilBlack, {0, kJerrycanHeight - 0.03f, 0.12f});
  root.AddComponent<CanisterFuel>();
}

void BuildOilCanister(GameObject& root, const ItemKit& kit) {
  Dress(root, "Oil Canister", kOilCanHeight, {0.18f, kOilCanHeight, 0.12f}, 1.5f);
  Model(root, kit.oilCan, kit.oilBlack, {0, (kOilCanHeight - 0.05f) * 0.5f, 0});
  Model(root, kit.oilSpout, kit.tin, {0.04f, kOilCanHeight - 0.025f, 0});
  root.AddComponent<CanisterOil>();
}

void BuildShellBox(GameObject& root, const ItemKit& kit) {
  // The collider is 0.02 taller than the box but shares its centre, so it sticks out 0.01 above
  // and below.
  Dress(root, "Shotgun Shells", kShellBoxHeight, {0.17f, kShellBoxHeight + 0.02f, 0.12f}, 0.3f);
  // This item gets no pickup component; the tag is what tells it apart.
  root.tag = "AmmoShotgun";
  Model(root, kit.shellBox, kit.cardboard, {0, kShellBoxHeight * 0.5f, 0});
}

ItemTemplates MakeItemTemplates(const ItemKit& kit) {
  auto make = [&kit](const char* name, void (*build)(GameObject&, const ItemKit&)) {
    // The kit is copied into the stored function, because the outer lambda holds only a reference
    // to the caller's kit, which may be gone when the template is run.
    return std::make_shared<const Template>(
        Template{name, [kit, build](GameObject& root) { build(root, kit); }});
  };
  ItemTemplates t;
  t.water = make("Water", BuildWaterItem);
  t.bandage = make("Bandage", BuildBandageItem);
  t.cans = make("Canned Food", BuildCansItem);
  return t;
}

}  // namespace mm::scenes
