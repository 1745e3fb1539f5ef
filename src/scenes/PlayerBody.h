#pragma once
// The on-foot player: a walking body with its eye camera and hand anchors.
#include "core/Scene.h"

namespace mm::scenes {

struct PlayerRig {
  GameObject* root = nullptr;    // tagged and layered "Player"; inactive while in the car
  GameObject* camera = nullptr;  // the eyes, which pitch; aims the player's ray
  GameObject* takePosition = nullptr;
  GameObject* shotgunPosition = nullptr;
};

// The body stands with its feet at `feet`, looking along `rotation`; it starts inactive
// when `startInCar` is set.
PlayerRig BuildPlayer(SceneBuild& build, Vector3 feet, Quaternion rotation, bool startInCar);

}  // namespace mm::scenes
