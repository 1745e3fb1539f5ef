#pragma once
// The car's oil: the level drains while the engine runs, shows on a fill image, a warning
// lamp and a needle, and is kept in the stored settings between runs. An empty level has no
// further effect on the car.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class OilSystems : public Component {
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

  float GetOilLevel() const { return currentOilLevel; }

  platform::VehicleController* carController() const { return carController_.get(); }
  float saveTimer() const { return saveTimer_; }

 protected:
  // Engine, once when the car is live: finds the car's controller and loads the stored level.
  void OnCreate() override;
  // Engine, each frame: drains while the engine runs, refreshes the gauge and saves every
  // SAVE_INTERVAL seconds.
  void Update() override;
  // Engine, when the component stops running (its scene unloads, the car is put away): the
  // last seconds since the periodic save are kept too.
  void OnDisable() override;
  // Engine, at quit: keeps the level the player leaves with.
  void OnApplicationQuit() override;

 private:
  void LoadOil();
  void SaveOil();

  Ref<platform::VehicleController> carController_;
  float saveTimer_ = 0;
};

}  // namespace mm
