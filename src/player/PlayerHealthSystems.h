#pragma once
// The player's health: a level of 0..maxHealth shown on an optional bar. Once it reaches 0
// the lose panel is shown, and stays shown.
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Ref.h"
#include "platform/Ui.h"

namespace mm {

class PlayerHealthSystems : public Component {
 public:
  // Written directly by thirst, the creature's attack and the items that heal.
  float healthPlayer = 100;
  float maxHealth = 100;           // greater than 0
  Ref<platform::Image> playerBar;  // optional
  Ref<GameObject> panelLose;       // must be set

  // Both clamp the result to 0..maxHealth.
  void TakeDamage(float amount);
  void RestoreHealth(float amount);

 protected:
  // Engine, once when the player is live: starts at full health.
  void OnCreate() override;
  // Engine, each frame: clamps the level, refreshes the bar, shows the lose panel at 0.
  void Update() override;

 private:
  void OnDeath();
};

}  // namespace mm
