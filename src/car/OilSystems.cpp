#include "car/OilSystems.h"

#include <algorithm>

#include "car/CarShared.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace mm {

void OilSystems::OnCreate() {
  carController_ = gameObject().GetComponent<platform::VehicleController>();
  LoadOil();
}

void OilSystems::Update() {
  const float dt = engine().deltaTime();
  if (auto* car = carController_.get()) {
    // A stopped engine leaves the level alone, even one loaded out of range.
    if (car->engineRunning())
      currentOilLevel = std::clamp(currentOilLevel - oilConsumptionRate * dt, 0.0f, maxOilLevel);
    car::ShowGauge(currentOilLevel / maxOilLevel, oilImage.get(), oilIndicator.get(),
                   oilNeedle.get(), fullOilX, emptyOilX, normalColor, warningColor);
  }
  saveTimer_ += dt;
  if (saveTimer_ >= SAVE_INTERVAL) {
    SaveOil();
    saveTimer_ = 0;
  }
}

void OilSystems::OnDisable() {
  // At quit the level was saved a moment ago by OnApplicationQuit.
  if (!engine().quitting()) SaveOil();
}

void OilSystems::OnApplicationQuit() {
  SaveOil();
}

void OilSystems::LoadOil() {
  // Applied as stored, unclamped: the next drain step brings it back into range.
  if (auto stored = car::LoadStoredFloat(engine(), OIL_KEY)) currentOilLevel = *stored;
}

void OilSystems::SaveOil() {
  car::SaveStoredFloat(engine(), OIL_KEY, currentOilLevel);
}

}  // namespace mm
