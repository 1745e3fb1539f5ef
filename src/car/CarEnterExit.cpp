#include "car/CarEnterExit.h"

#include "car/FuelSystems.h"
#include "platform/Vehicle.h"

namespace mm {

namespace {
// The car's controller is part of the car: a car without one is a broken scene.
platform::VehicleController& ControllerOf(const GameObject& car) {
  Ref<platform::VehicleController> vc = car.GetComponent<platform::VehicleController>();
  return *vc;
}
}  // namespace

void CarEnterExit::OnCreate() {
  Ref<CarEnterExit> self(this);
  startStopEngine->onClick.AddListener([self] {
    if (self) self->StartStopEngine();
  });
  exitCar->onClick.AddListener([self] {
    if (self) self->ExitCar();
  });
}

void CarEnterExit::EnterCar(GameObject* /*player*/) {
  playerObject->SetActive(false);
  playerUI->SetActive(false);
  carCamera->SetActive(true);
  carUI->SetActive(true);
}

void CarEnterExit::StartStopEngine() {
  auto& car = ControllerOf(gameObject());
  auto* fuel = gameObject().GetComponent<FuelSystems>();
  // A press while the start counts down would flip the controls flag away from the engine
  // that is about to run, leaving a running car that does not drive: it is ignored.
  if (car.engineStarting()) return;
  if (car.engineRunning()) {
    car.StopEngine();
  } else {
    if (fuel && !fuel->HasFuel()) return;  // refused without a word
    car.StartEngine();
  }
  car.canControl = !car.canControl;
}

void CarEnterExit::ExitCar() {
  playerObject->transform().SetPosition(exitPlayerPosition->position());
  carCamera->SetActive(false);
  playerObject->SetActive(true);
  carUI->SetActive(false);
  playerUI->SetActive(true);
  auto& car = ControllerOf(gameObject());
  // A start still counting down is called off too, so the car is left stopped and the
  // engine and the controls flag are back in step.
  if (car.engineRunning() || car.engineStarting()) car.StopEngine();
  car.canControl = false;
}

}  // namespace mm
