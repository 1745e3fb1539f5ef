/*
 * Integrates speed over time into a double sum while the engine runs, and narrows that sum to the
 * float that is shown and stored.
 */
#include "car/CarDistanceTracker.h"

#include "car/CarShared.h"
#include "core/Engine.h"
#include "core/GameObject.h"

namespace mm {

void CarDistanceTracker::OnCreate() {
  if (!carController) carController = gameObject().GetComponent<platform::VehicleController>();
  totalDistance_ = LoadValue().value_or(0.0f);
  // Counting resumes from the loaded distance; left at 0, the sum would replace it on the first
  // driven frame.
  distanceSum_ = totalDistance_;
  distanceText->text = car::DistanceLabel(totalDistance_);
}

void CarDistanceTracker::Update() {
  auto* car = carController.get();
  if (!car || !car->engineRunning()) return;
  const float dt = engine().deltaTime();
  distanceSum_ += car->speed() / 3600.0f * dt;  // km/h × s → km
  totalDistance_ = static_cast<float>(distanceSum_);
  distanceText->text = car::DistanceLabel(totalDistance_);
  CountSaveTime(dt);
}

void CarDistanceTracker::SaveDistance() {
  StoreValue(totalDistance_);
}

}  // namespace mm
