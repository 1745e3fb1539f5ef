#pragma once
// Turns the speed dial's needle about its local z axis to follow the car's speed.
#include "car/DialNeedle.h"

namespace mm {

class SpeedometerNeedle : public DialNeedle {
 public:
  float maxSpeed = 240;     // km/h at full scale; greater than 0
  float minRotation = 0;    // degrees at zero speed
  float maxRotation = 270;  // degrees at full scale

 protected:
  // DialNeedle, each frame: the angle of the car's speed.
  float NeedleAngle(const platform::VehicleController& car) const override;
};

}  // namespace mm
