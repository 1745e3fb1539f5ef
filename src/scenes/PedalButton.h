#pragma once
// An on-screen pedal or steering button: while it is held it feeds a fixed value to a named
// input axis (the accelerator feeds "Throttle" 1, steering left feeds "Steer" -1).
#include <string>

#include "platform/Input.h"
#include "platform/Ui.h"

namespace mm {

class PedalButton : public platform::Selectable {
 public:
  std::string axis{platform::Axes::Throttle};
  float value = 1;

 protected:
  // UI service: a finger or the mouse goes down on the button.
  void OnPointerDown(const platform::PointerEvent& e) override;
  // UI service: it comes up again.
  void OnPointerUp(const platform::PointerEvent& e) override;
  // Engine or UI: the press ends because the button was hidden.
  void OnRelease() override;
  // Engine: the button goes away with its scene.
  void OnDestroy() override;

 private:
  void Feed(bool held);
};

}  // namespace mm
