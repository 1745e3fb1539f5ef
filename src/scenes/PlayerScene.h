#pragma once
// The game scene's player on foot beyond the body: the survival levels, the screen they
// show on, and the links between them, the car and the world's item templates.
#include "core/Scene.h"
#include "scenes/CarTemplate.h"
#include "scenes/Dashboard.h"
#include "scenes/PlayerBody.h"
#include "scenes/PlayerHud.h"
#include "scenes/WorldTemplates.h"

namespace mm {
class PlayerHealthSystems;
class PlayerWaterSystems;
class PlayerStaminaSystems;
class PlayerRaycast;
class PlayerInventory;
namespace platform {
class SkyCore;
}
}  // namespace mm

namespace mm::scenes {

struct PlayerSceneRig {
  PlayerHud hud;
  PlayerHealthSystems* health = nullptr;  // on the body, beside its "Player" collider
  GameObject* survival = nullptr;         // "Player Survival": water and stamina
  PlayerWaterSystems* water = nullptr;
  PlayerStaminaSystems* stamina = nullptr;
  PlayerRaycast* raycast = nullptr;      // on the body: the aiming ray and the hands
  PlayerInventory* inventory = nullptr;  // on the body: the four slots
};

// The car's refuelling and oil targets: triggers tagged "Fuel" (the filler cap) and "Oil"
// (the bonnet), beside the "Car" colliders.
void AddRefuelTargets(const CarRig& car);

// Builds the HUD, the survival levels, the hands and the inventory and links them up, with
// keyboard shortcuts for the on-screen buttons. Water and stamina sit on an
// object of their own that stays active while the player drives, so thirst and a drive's
// stamina drain go on in the car.
PlayerSceneRig BuildPlayerScene(SceneBuild& build, const PlayerRig& player, const CarRig& car,
                                const Dashboard& dash, const WorldTemplates& templates,
                                platform::SkyCore* sky);

// The gun's fire and reload buttons, which the inventory shows and hides with the gun.
void LinkGunButtons(const PlayerSceneRig& player, GameObject* fire, GameObject* reload);

}  // namespace mm::scenes
