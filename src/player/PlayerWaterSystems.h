#pragma once
// The player's water: drains with game time; while it is empty, thirst costs health at one
// point per second.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Ui.h"

namespace mm {

class PlayerHealthSystems;

class PlayerWaterSystems : public Component {
 public:
  float waterLevel = 100;          // written directly by drinking
  float maxWater = 100;            // greater than 0
  float waterDecreaseRate = 0.5f;  // water per second
  Ref<platform::Image> waterBar;   // optional

  // Run-time: the health thirst hurts, found at creation (may stay unset).
  Ref<PlayerHealthSystems> healthSystems;

  // Clamps the result to 0..maxWater.
  void RestoreWater(float amount);

 protected:
  // Engine, once when the object is live: starts full and finds the health, on this object
  // first, else the first active one in the scene.
  void OnCreate() override;
  // Engine, each frame: drains, refreshes the bar, and hurts while empty.
  void Update() override;
};

}  // namespace mm
