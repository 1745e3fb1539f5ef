#pragma once
// Base of the dashboard's dial needles: finds the car once, then turns the needle about its
// local z axis each frame from one of the car's readings.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Vehicle.h"

namespace mm {

class DialNeedle : public Component {
 public:
  platform::VehicleController* carController() const { return carController_.get(); }

 protected:
  // The angle in degrees for `value` on a dial whose full scale is `fullScale` (greater than
  // 0): from `minRotation` at 0 to `maxRotation` at full scale and beyond.
  static float DialAngle(float value, float fullScale, float minRotation, float maxRotation);

  // The needle's angle in degrees for the car's reading now (DialAngle of it).
  virtual float NeedleAngle(const platform::VehicleController& car) const = 0;

  // Engine, once when the needle is live: takes the car it sits in, else the scene's first.
  void OnCreate() override;
  // Engine, each frame: sets the needle's angle from the car's reading.
  void Update() override;

 private:
  Ref<platform::VehicleController> carController_;
};

}  // namespace mm
