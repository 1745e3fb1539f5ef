/*
 * Works on the fuel level held by the vehicle controller: loading writes it there, and the gauge,
 * the fuel check and saving read it back, so no copy is kept here.
 */
#include "car/FuelSystems.h"

#include "car/CarShared.h"
#include "core/Engine.h"
#include "core/GameObject.h"

namespace mm {

void FuelSystems::OnCreate() {
  carController_ = gameObject().GetComponent<platform::VehicleController>();
  // Needs the controller found just above, since the stored level is written straight into it.
  LoadFuel();
}

void FuelSystems::Update() {
  if (auto* car = carController_.get()) {
    float ratio = car->fuelLevel / car->fuelTankCapacity;
    car::ShowGauge(ratio, fuelImage.get(), fuelIndicator.get(), fuelNeedle.get(), fullTankX,
                   emptyTankX, normalColor, warningColor);
  }
  CountSaveTime(engine().deltaTime());
}

bool FuelSystems::HasFuel() const {
  auto* car = carController_.get();
  return car && car->fuelLevel > 0;
}

void FuelSystems::LoadFuel() {
  auto* car = carController_.get();
  if (!car) return;
  // Applied as stored, unclamped: the controller's own fuel step brings it back into range.
  if (auto stored = LoadValue()) car->fuelLevel = *stored;
}

void FuelSystems::SaveFuel() {
  // Without a controller there is no level to read, so nothing is stored.
  if (auto* car = carController_.get()) StoreValue(car->fuelLevel);
}

}  // namespace mm
