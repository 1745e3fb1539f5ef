#include "car/OilSystems.h"

#include <algorithm>

#include "car/CarShared.h"
#include "core/Engine.h"
#include "core/GameObject.h"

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
  CountSaveTime(dt);
}

void OilSystems::LoadOil() {
  // Applied as stored, unclamped: the next drain step brings it back into range.
  if (auto stored = LoadValue()) currentOilLevel = *stored;
}

void OilSystems::SaveOil() {
  StoreValue(currentOilLevel);
}

}  // namespace mm
