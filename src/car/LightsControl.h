#pragma once
// The headlights button: the vehicle controller's low beams and the glow of the headlight
// material switch together.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class LightsControl : public Component {
 public:
  Ref<platform::Button> lightsButton;       // optional
  platform::MaterialRef headlightMaterial;  // optional; shared by every headlight lamp

  // Flips the low beams; the material glows exactly while they are on.
  void ToggleLights();

  platform::VehicleController* carController() const { return carController_.get(); }

 protected:
  // Engine, once when the car is live: binds the button and starts with the lights off.
  void OnCreate() override;

 private:
  Ref<platform::VehicleController> carController_;
};

}  // namespace mm
