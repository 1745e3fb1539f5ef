#pragma once
// Turns the revolution dial's needle about its local z axis to follow the engine's
// revolutions per minute.
#include "car/DialNeedle.h"

namespace mm {

class TachometerNeedle : public DialNeedle {
 public:
  float maxRPM = 7000;      // revolutions per minute at full scale; greater than 0
  float minRotation = 0;    // degrees at zero revolutions
  float maxRotation = 270;  // degrees at full scale

 protected:
  // DialNeedle, each frame: the angle of the engine's revolutions.
  float NeedleAngle(const platform::VehicleController& car) const override;
};

}  // namespace mm
