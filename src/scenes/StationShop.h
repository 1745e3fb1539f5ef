#pragma once
// The inside of a gas station: a shop you can walk into through a door that swings open and
// shut, shelves of water, bandages, canned food and shotgun shells, and a back room with a
// bed; and the canisters that stand by the pumps.
#include "core/GameObject.h"
#include "scenes/ItemTemplates.h"
#include "scenes/Materials.h"

namespace mm::scenes {

// A shop building in its station's frame (the station faces +z, the road).
struct ShopLayout {
  Vector3 centre;         // the middle of the building's ground plan, at ground level
  Vector3 size;           // outer width (x), height (y) and depth (z)
  float floor = 0.08f;    // the floor's height (the forecourt's top)
  float doorX = 0;        // the door's middle along the front wall, from the centre
  float backRoom = 2.5f;  // depth of the back room behind the partition
  float openingX = 0;     // the partition's doorway, from the centre
};

inline constexpr float kDoorWidth = 1.3f;
inline constexpr float kDoorHeight = 2.3f;
inline constexpr float kWallThickness = 0.2f;

// Builds the shop under `station`. Its parts: "Shop" (walls, roof), "Door Hinge" (the
// door's tween animation, DoorSound and the handler that plays it) with the panel "Door"
// tagged "Door", the shelves with their stock, and "Bed" tagged "Bed" in the back room.
GameObject& BuildShop(GameObject& station, const GameMaterials& m, const ItemKit& kit,
                      const ShopLayout& layout);

// A fuel canister and an oil canister on the ground beside the pump island at `at` (its
// middle at ground level, station frame).
void BuildPumpSupplies(GameObject& station, const ItemKit& kit, Vector3 at);

}  // namespace mm::scenes
