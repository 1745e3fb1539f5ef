#pragma once
// Getting in and out of the car, and the engine button. Being on foot or in the car is only
// which of four scene objects are active; the engine and the driving controls are the
// vehicle controller's flags.
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Ref.h"
#include "core/Transform.h"
#include "platform/Ui.h"

namespace mm {

class CarEnterExit : public Component {
 public:
  // All must be set by the scene.
  Ref<GameObject> carCamera;
  Ref<GameObject> carUI;
  Ref<GameObject> playerObject;
  Ref<GameObject> playerUI;
  Ref<Transform> exitPlayerPosition;
  Ref<platform::Button> startStopEngine;
  Ref<platform::Button> exitCar;

  // Swaps the on-foot player and its controls for the car camera and controls. `player` is
  // not used; neither the engine nor the driving controls change.
  void EnterCar(GameObject* player = nullptr);
  // The engine button: stops a running engine, or starts it when there is fuel, then flips
  // the driving-controls flag. A press while a start is pending does nothing.
  void StartStopEngine();
  // The exit button: puts the player at the exit point, swaps the views back, stops the
  // engine and takes the controls away.
  void ExitCar();

 protected:
  // Engine, once when the car is live: binds the engine and exit buttons.
  void OnCreate() override;
};

}  // namespace mm
