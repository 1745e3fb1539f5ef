/*
 * Looks up a controller at creation and each frame negates the angle a subclass computes from it
 * into a rotation, doing nothing while there is none.
 */
#include "car/DialNeedle.h"

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Math.h"

namespace mm {

float DialNeedle::DialAngle(float value, float fullScale, float minRotation, float maxRotation) {
  // A reading of 50 on a scale of 200, turning from 0 to 180, gives 0.25 and so 45 degrees.
  float t = Clamp01(value / fullScale);
  return minRotation + (maxRotation - minRotation) * t;
}

void DialNeedle::OnCreate() {
  carController_ = gameObject().GetComponentInParent<platform::VehicleController>(true);
  if (!carController_)
    carController_ = engine().FindFirstObjectOfType<platform::VehicleController>();
}

void DialNeedle::Update() {
  auto* car = carController_.get();
  if (!car) return;
  // The whole local rotation is replaced: the dial turns about z only.
  transform().SetLocalRotation(Quaternion::Euler(0, 0, -NeedleAngle(*car)));
}

}  // namespace mm
