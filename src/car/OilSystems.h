#pragma once
// The car's oil: the level drains while the engine runs, shows on a fill image, a warning
// lamp and a needle, and is kept in the stored settings between runs. An empty level has no
// further effect on the car.
#include <string_view>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Transform.h"
#include "platform/SavedValue.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class OilSystems : public SavedValue {
 public:
  static constexpr float SAVE_INTERVAL = 5.0f;
  static constexpr std::string_view OIL_KEY = "CurrentOil";
  static constexpr Color normalColor = Color::white();
  static constexpr Color warningColor = Color::red();

  Ref<platform::Image> oilImage;
  Ref<platform::Graphic> oilIndicator;
  Ref<Transform> oilNeedle;
  float maxOilLevel = 100;
  float currentOilLevel = 100;       // also raised by refilling from a canister
  float oilConsumptionRate = 0.05f;  // per second of running engine
  float fullOilX = -50;
  float emptyOilX = 50;

  OilSystems() : SavedValue(OIL_KEY, SAVE_INTERVAL) {}

  float GetOilLevel() const { return currentOilLevel; }

  platform::VehicleController* carController() const { return carController_.get(); }

 protected:
  // Engine, once when the car is live: finds the car's controller and loads the stored level.
  void OnCreate() override;
  // Engine, each frame: drains while the engine runs, refreshes the gauge and saves every
  // SAVE_INTERVAL seconds.
  void Update() override;
  // SavedValue, at each save: every SAVE_INTERVAL seconds, when it stops running, at quit.
  void SaveValue() override { SaveOil(); }

 private:
  void LoadOil();
  void SaveOil();

  Ref<platform::VehicleController> carController_;
};

}  // namespace mm
