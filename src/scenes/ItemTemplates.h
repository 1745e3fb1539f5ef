#pragma once
// The things the player can pick up: water, bandages and canned food (also templates, so
// the inventory can make them anew), the fuel and oil canisters, and shotgun shell boxes.
// Each is a small rigid body with its collider on layer "Items" and its marker on the root.
#include "core/GameObject.h"
#include "core/Scene.h"
#include "platform/Rendering.h"

namespace mm::scenes {

// What the player's aiming ray can hit: everything solid in the world but the player's own
// body, so walls, the ground and the car stop it as they stop the eye.
inline constexpr unsigned kInteractionLayers =
    Layers::Bit(Layers::Default) | Layers::Bit(Layers::Ground) | Layers::Bit(Layers::Road) |
    Layers::Bit(Layers::Vehicle) | Layers::Bit(Layers::Props) | Layers::Bit(Layers::Items) |
    Layers::Bit(Layers::Ai);

// Shared meshes and materials of the items; made once, used by every copy.
struct ItemKit {
  MeshRef bottle, bottleCap, roll, can, jerrycan, jerrycanCap, oilCan, oilSpout, shellBox;
  platform::MaterialRef water, cap, cloth, tin, fuelRed, oilBlack, cardboard;
};
ItemKit MakeItemKit();

// Each fills `root` (which it names and puts on layer "Items") with mesh, collider, body and
// marker; the root's pose is left to the caller.
void BuildWaterItem(GameObject& root, const ItemKit& kit);
void BuildBandageItem(GameObject& root, const ItemKit& kit);
void BuildCansItem(GameObject& root, const ItemKit& kit);
void BuildFuelCanister(GameObject& root, const ItemKit& kit);
void BuildOilCanister(GameObject& root, const ItemKit& kit);
// Tagged "AmmoShotgun" on the collider's own object, as the ray reads the tag there.
void BuildShellBox(GameObject& root, const ItemKit& kit);

// Heights of the items standing upright, for placing them on shelves and floors.
inline constexpr float kBottleHeight = 0.26f;
inline constexpr float kRollHeight = 0.1f;
inline constexpr float kCanHeight = 0.11f;
inline constexpr float kJerrycanHeight = 0.46f;
inline constexpr float kOilCanHeight = 0.3f;
inline constexpr float kShellBoxHeight = 0.08f;

struct ItemTemplates {
  TemplateRef water;    // "Water"
  TemplateRef bandage;  // "Bandage"
  TemplateRef cans;     // "Canned Food"
};
ItemTemplates MakeItemTemplates(const ItemKit& kit);

}  // namespace mm::scenes
