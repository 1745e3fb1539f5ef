/*
 * Feeds the car's speed and the dial's limits to DialAngle.
 */
#include "car/SpeedometerNeedle.h"

namespace mm {

float SpeedometerNeedle::NeedleAngle(const platform::VehicleController& car) const {
  return DialAngle(car.speed(), maxSpeed, minRotation, maxRotation);
}

}  // namespace mm
