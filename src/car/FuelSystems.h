#pragma once
// The car's fuel gauge: shows the vehicle controller's fuel level on a fill image, a warning
// lamp and a needle, and keeps the level in the stored settings between runs.
#include <string_view>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Transform.h"
#include "platform/SavedValue.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class FuelSystems : public SavedValue {
 public:
  static constexpr float SAVE_INTERVAL = 5.0f;
  static constexpr std::string_view FUEL_KEY = "CurrentFuel";
  static constexpr Color normalColor = Color::white();
  static constexpr Color warningColor = Color::red();

  Ref<platform::Image> fuelImage;
  Ref<platform::Graphic> fuelIndicator;
  Ref<Transform> fuelNeedle;
  float fullTankX = -50;
  float emptyTankX = 50;

  FuelSystems() : SavedValue(FUEL_KEY, SAVE_INTERVAL) {}

  // True when the car has a controller and some fuel in its tank.
  bool HasFuel() const;

  platform::VehicleController* carController() const { return carController_.get(); }

 protected:
  // Engine, once when the car is live: finds the car's controller and loads the stored level.
  void OnCreate() override;
  // Engine, each frame: refreshes the gauge and saves every SAVE_INTERVAL seconds.
  void Update() override;
  // SavedValue, at each save: every SAVE_INTERVAL seconds, when the gauge stops running, at quit.
  void SaveValue() override { SaveFuel(); }

 private:
  void LoadFuel();
  void SaveFuel();

  Ref<platform::VehicleController> carController_;
};

}  // namespace mm
