#pragma once
// The odometer: adds the distance driven while the engine runs, shows it in kilometres on
// the dashboard and keeps it in the stored settings, the game's measure of progress.
#include <string_view>

#include "core/Ref.h"
#include "platform/SavedValue.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class CarDistanceTracker : public SavedValue {
 public:
  static constexpr float SAVE_INTERVAL = 10.0f;  // seconds of running engine
  static constexpr std::string_view DISTANCE_KEY = "PlayerDistance";

  Ref<platform::Text> distanceText;  // must be set
  // Unset: the controller on this object, taken at creation.
  Ref<platform::VehicleController> carController;

  CarDistanceTracker() : SavedValue(DISTANCE_KEY, SAVE_INTERVAL) {}

  float totalDistance() const { return totalDistance_; }  // kilometres

 protected:
  // Engine, once when the car is live: finds the controller, loads and shows the distance.
  void OnCreate() override;
  // Engine, each frame: counts while the engine runs and saves every SAVE_INTERVAL seconds
  // of running engine.
  void Update() override;
  // SavedValue, at each save: every SAVE_INTERVAL seconds of running engine, when the odometer
  // stops running, and at quit whether or not the engine runs.
  void SaveValue() override { SaveDistance(); }

 private:
  void SaveDistance();

  float totalDistance_ = 0;
  // The running sum behind totalDistance_: a frame's few metres are far below a float's step
  // once the trip reaches thousands of kilometres, and would be lost.
  double distanceSum_ = 0;
};

}  // namespace mm
