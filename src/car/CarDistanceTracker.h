#pragma once
// The odometer: adds the distance driven while the engine runs, shows it in kilometres on
// the dashboard and keeps it in the stored settings, the game's measure of progress.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class CarDistanceTracker : public Component {
 public:
  static constexpr float SAVE_INTERVAL = 10.0f;  // seconds of running engine
  static constexpr std::string_view DISTANCE_KEY = "PlayerDistance";

  Ref<platform::Text> distanceText;  // must be set
  // Unset: the controller on this object, taken at creation.
  Ref<platform::VehicleController> carController;

  float totalDistance() const { return totalDistance_; }  // kilometres
  float saveTimer() const { return saveTimer_; }

 protected:
  // Engine, once when the car is live: finds the controller, loads and shows the distance.
  void OnCreate() override;
  // Engine, each frame: counts while the engine runs and saves every SAVE_INTERVAL seconds
  // of running engine.
  void Update() override;
  // Engine, when the odometer stops running (its scene unloads, the car is put away): the
  // distance since the last periodic save is kept too.
  void OnDisable() override;
  // Engine, at quit: keeps the distance driven, engine running or not.
  void OnApplicationQuit() override;

 private:
  void SaveDistance();

  float totalDistance_ = 0;
  // The running sum behind totalDistance_: a frame's few metres are far below a float's step
  // once the trip reaches thousands of kilometres, and would be lost.
  double distanceSum_ = 0;
  float saveTimer_ = 0;
};

}  // namespace mm
