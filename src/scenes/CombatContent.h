#pragma once
// The fight's content: the monster rabbit (a low-poly model with ragdoll limbs, its
// animation and roars), the shotgun lying beside the car with its muzzle flash, and the
// ammunition panel with the fire and reload buttons on the on-foot screen.
#include "core/Scene.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "scenes/Dashboard.h"
#include "scenes/PlayerBody.h"

namespace mm {
class GunSystems;
class MonsterRabbit;
}  // namespace mm

namespace mm::scenes {

// Shared by every creature: meshes, material, the animation machine and the roars.
struct RabbitKit {
  MeshRef body, head, ear, frontLeg, hindLeg;
  platform::MaterialRef fur;
  platform::ControllerRef controller;
};
RabbitKit MakeRabbitKit();

// Fills `root` (which it names "MonsterRabbit" and puts on layer "Ai") with a creature
// standing with its feet at the root's origin, facing +z. Its body falls to the ground by
// gravity from wherever the root is placed a little above it.
MonsterRabbit& BuildMonsterRabbit(GameObject& root, const RabbitKit& kit);
// A creature as a child of `parent` at a local position, turned `yawDegrees` about up.
MonsterRabbit& PlaceMonsterRabbit(GameObject& parent, const RabbitKit& kit, Vector3 localPosition,
                                  float yawDegrees = 0);

// The on-foot screen's part of the gun. The player's inventory shows and hides the two
// buttons; the gun shows and hides the panel.
struct CombatHud {
  GameObject* ammoPanel = nullptr;
  platform::Text* ammoText = nullptr;
  platform::TouchButton* fireButton = nullptr;
  platform::TouchButton* reloadButton = nullptr;
};

struct CombatRig {
  CombatHud hud;
  GameObject* gun = nullptr;  // "Shotgun", on layer "Items"
  GunSystems* gunSystems = nullptr;
};

// The key hints on the two buttons.
inline constexpr const char* kFireKey = "LMB";
inline constexpr const char* kReloadKey = "R";

// Builds the HUD into the dashboard's on-foot controls and lays the shotgun on the ground
// at `gunPosition` (it settles there by gravity), wired to the player's camera. Also keeps
// a creature's own parts from colliding with each other, so a ragdoll falls freely inside
// the body collider it leaves behind.
CombatRig BuildCombat(SceneBuild& build, const PlayerRig& player, const Dashboard& dash,
                      Vector3 gunPosition, Quaternion gunRotation);

}  // namespace mm::scenes
