/*
 * Each frame the sky's hour picks a gradient colour, which is written to the shared render
 * settings.
 */
#include "frontend/NimbraFogSyncronizer.h"

#include "core/Engine.h"
#include "platform/Rendering.h"

namespace mm {

void NimbraFogSyncronizer::OnEnable() {
  if (!m_nimbraCoreSystem) m_nimbraCoreSystem = engine().FindFirstObjectOfType<platform::SkyCore>();
}

void NimbraFogSyncronizer::Update() {
  platform::SkyCore* sky = m_nimbraCoreSystem.get();
  auto* r = engine().Get<platform::Rendering>();
  if (!sky || !r) return;
  // Scales hours to the gradient's 0 to 1 range: hour 18 reads position 0.75.
  r->renderSettings().fogColor = m_fogColorGradient.Evaluate(sky->timeOfDay() / 24);
}

}  // namespace mm
