#include "car/CarDistanceTracker.h"

#include "car/CarShared.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace mm {

void CarDistanceTracker::OnCreate() {
  if (!carController) carController = gameObject().GetComponent<platform::VehicleController>();
  totalDistance_ = car::LoadStoredFloat(engine(), DISTANCE_KEY).value_or(0.0f);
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
  saveTimer_ += dt;
  if (saveTimer_ >= SAVE_INTERVAL) {
    SaveDistance();
    saveTimer_ = 0;
  }
}

void CarDistanceTracker::OnDisable() {
  // At quit the distance was saved a moment ago by OnApplicationQuit.
  if (!engine().quitting()) SaveDistance();
}

void CarDistanceTracker::OnApplicationQuit() {
  SaveDistance();
}

void CarDistanceTracker::SaveDistance() {
  car::SaveStoredFloat(engine(), DISTANCE_KEY, totalDistance_);
}

}  // namespace mm
