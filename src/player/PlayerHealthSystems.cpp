#include "player/PlayerHealthSystems.h"

#include <algorithm>

namespace mm {

void PlayerHealthSystems::OnCreate() {
  healthPlayer = maxHealth;
}

void PlayerHealthSystems::Update() {
  healthPlayer = std::clamp(healthPlayer, 0.0f, maxHealth);
  if (auto* bar = playerBar.get()) bar->fillAmount = healthPlayer / maxHealth;
  // Shown again every frame at 0; a later heal does not take it away.
  if (healthPlayer <= 0) OnDeath();
}

void PlayerHealthSystems::TakeDamage(float amount) {
  healthPlayer = std::clamp(healthPlayer - amount, 0.0f, maxHealth);
}

void PlayerHealthSystems::RestoreHealth(float amount) {
  healthPlayer = std::clamp(healthPlayer + amount, 0.0f, maxHealth);
}

void PlayerHealthSystems::OnDeath() {
  panelLose->SetActive(true);
}

}  // namespace mm
