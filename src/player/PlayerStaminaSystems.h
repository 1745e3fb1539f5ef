#pragma once
// The player's stamina: drains while the player walks or the car moves on the ground; the
// bed fills it again. An empty level has no further effect.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"
#include "platform/Walker.h"

namespace mm {

class PlayerStaminaSystems : public Component {
 public:
  float staminaLevel = 100;         // written directly by the bed
  float maxStamina = 100;           // greater than 0
  float staminaDecreaseRate = 10;   // stamina per second of walking or driving
  Ref<platform::Image> staminaBar;  // optional

  // Run-time, found at creation; either may stay unset.
  Ref<platform::FirstPersonWalker> playerController;  // only its presence counts
  Ref<platform::VehicleController> carController;     // on-ground flag and speed are read

  // Fills the level (the bed).
  void RestoreStamina();

  // Walking: either movement axis beyond 0.1. Driving: on the ground above 0.1 km/h.
  static bool IsWalking(float horizontal, float vertical);
  static bool IsDriving(bool onGround, float speedKmh);

 protected:
  // Engine, once when the object is live: starts full and finds the first active walker and
  // vehicle controller of the scene.
  void OnCreate() override;
  // Engine, each frame: one drain while walking or driving, then the bar.
  void Update() override;
};

}  // namespace mm
