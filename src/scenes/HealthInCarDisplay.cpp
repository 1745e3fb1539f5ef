/*
 * Shows the health as a fraction of its maximum and opens the lose panel at zero.
 */
#include "scenes/HealthInCarDisplay.h"

#include "core/GameObject.h"
#include "player/PlayerHealthSystems.h"

namespace mm {

void HealthInCarDisplay::Update() {
  PlayerHealthSystems* h = health.get();
  // The negated test also turns away a NaN maximum, which protects the division below.
  if (!h || h->gameObject().activeInHierarchy() || !(h->maxHealth > 0)) return;
  if (h->playerBar) h->playerBar->fillAmount = h->healthPlayer / h->maxHealth;
  if (h->healthPlayer <= 0 && h->panelLose) h->panelLose->SetActive(true);
}

}  // namespace mm
