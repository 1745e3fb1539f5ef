#pragma once
// Turns the speed dial's needle about its local z axis to follow the car's speed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "platform/Vehicle.h"

namespace mm {

class SpeedometerNeedle : public Component {
 public:
  float maxSpeed = 240;     // km/h at full scale; greater than 0
  float minRotation = 0;    // degrees at zero speed
  float maxRotation = 270;  // degrees at full scale

  platform::VehicleController* carController() const { return carController_.get(); }

 protected:
  // Engine, once when the needle is live: takes the car it sits in, else the scene's first.
  void OnCreate() override;
  // Engine, each frame: sets the needle's angle from the speed.
  void Update() override;

 private:
  Ref<platform::VehicleController> carController_;
};

}  // namespace mm
