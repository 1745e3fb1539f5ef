/*
 * Feeds the engine's revolutions and the dial's limits to DialAngle.
 */
#include "car/TachometerNeedle.h"

namespace mm {

float TachometerNeedle::NeedleAngle(const platform::VehicleController& car) const {
  return DialAngle(car.engineRPM(), maxRPM, minRotation, maxRotation);
}

}  // namespace mm
