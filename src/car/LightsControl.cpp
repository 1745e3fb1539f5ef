/*
 * Keeps the car's low beams and the headlight material's emission keyword in step, with the car as
 * the only record of whether the lights are on.
 */
#include "car/LightsControl.h"

#include "core/GameObject.h"

namespace mm {

void LightsControl::OnCreate() {
  carController_ = gameObject().GetComponent<platform::VehicleController>();
  if (lightsButton) {
    Ref<LightsControl> self(this);
    lightsButton->onClick.AddListener([self] {
      if (self) self->ToggleLights();
    });
  }
  // Every run starts dark, whatever the scene had.
  if (headlightMaterial) headlightMaterial->DisableKeyword(platform::kEmissionKeyword);
  if (auto* car = carController_.get()) car->SetLowBeamHeadlights(false);
}

void LightsControl::ToggleLights() {
  auto* car = carController_.get();
  // Without a car the material is left alone too, as there is no beam state to follow.
  if (!car) return;
  const bool on = !car->lowBeamHeadlightsOn();
  car->SetLowBeamHeadlights(on);
  if (headlightMaterial) {
    if (on)
      headlightMaterial->EnableKeyword(platform::kEmissionKeyword);
    else
      headlightMaterial->DisableKeyword(platform::kEmissionKeyword);
  }
}

}  // namespace mm
