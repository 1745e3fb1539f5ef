#pragma once
// The car's fuel gauge: shows the vehicle controller's fuel level on a fill image, a warning
// lamp and a needle, and keeps the level in the stored settings between runs.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class FuelSystems : public Component {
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

  // True when the car has a controller and some fuel in its tank.
  bool HasFuel() const;

  platform::VehicleController* carController() const { return carController_.get(); }
  float saveTimer() const { return saveTimer_; }

 protected:
  // Engine, once when the car is live: finds the car's controller and loads the stored level.
  void OnCreate() override;
  // Engine, each frame: refreshes the gauge and saves every SAVE_INTERVAL seconds.
  void Update() override;
  // Engine, when the gauge stops running (its scene unloads, the car is put away): the last
  // seconds since the periodic save are kept too.
  void OnDisable() override;
  // Engine, at quit: keeps the level the player leaves with.
  void OnApplicationQuit() override;

 private:
  void LoadFuel();
  void SaveFuel();

  Ref<platform::VehicleController> carController_;
  float saveTimer_ = 0;
};

}  // namespace mm
