#pragma once
// Keeps its object on whichever of the on-foot player and the car is in play, so the
// endless world's generators can follow one object whether the player walks or drives.
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Ref.h"

namespace mm {

class TrackedObjectFollower : public Component {
 public:
  Ref<GameObject> playerObject;  // the on-foot body; followed while it is active
  Ref<GameObject> carObject;     // followed otherwise

  // The object followed now, or null when neither is set.
  GameObject* target() const;
  // Moves to the target's position and heading (yaw only: the road is laid along it).
  void Follow();

 protected:
  // Engine, once when the scene is live: takes the target's place before anything reads it.
  void OnCreate() override;
  // Engine, each frame: follows the target.
  void Update() override;
};

}  // namespace mm
