/*
 * Drains the level, shows it on the bar, then passes thirst on to the health component. The drain
 * runs before the empty test, so the frame that reaches zero already hurts.
 */
#include "player/PlayerWaterSystems.h"

#include <algorithm>

#include "core/Engine.h"
#include "player/PlayerHealthSystems.h"

namespace mm {

void PlayerWaterSystems::OnCreate() {
  waterLevel = maxWater;
  healthSystems = gameObject().GetComponent<PlayerHealthSystems>();
  if (!healthSystems) healthSystems = engine().FindFirstObjectOfType<PlayerHealthSystems>();
}

void PlayerWaterSystems::Update() {
  float dt = engine().deltaTime();
  // At 0.5 per second a full 100 lasts 200 s.
  waterLevel = std::clamp(waterLevel - waterDecreaseRate * dt, 0.0f, maxWater);
  if (auto* bar = waterBar.get()) bar->fillAmount = waterLevel / maxWater;
  if (waterLevel <= 0)
    if (auto* health = healthSystems.get()) health->TakeDamage(dt);
}

void PlayerWaterSystems::RestoreWater(float amount) {
  waterLevel = std::clamp(waterLevel + amount, 0.0f, maxWater);
}

}  // namespace mm
