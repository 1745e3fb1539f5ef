#include "car/SpeedometerNeedle.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace mm {

void SpeedometerNeedle::OnCreate() {
  carController_ = gameObject().GetComponentInParent<platform::VehicleController>(true);
  if (!carController_)
    carController_ = engine().FindFirstObjectOfType<platform::VehicleController>();
}

void SpeedometerNeedle::Update() {
  auto* car = carController_.get();
  if (!car) return;
  float t = Clamp01(car->speed() / maxSpeed);
  float angle = minRotation + (maxRotation - minRotation) * t;
  // The whole local rotation is replaced: the dial turns about z only.
  transform().SetLocalRotation(Quaternion::Euler(0, 0, -angle));
}

}  // namespace mm
