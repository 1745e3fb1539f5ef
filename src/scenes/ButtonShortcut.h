#pragma once
// A keyboard shortcut for on-screen buttons: when the named input button is pressed, the
// first of `targets` that is shown and interactable is clicked, as a tap on it would.
// "Use" (E on the keyboard) leaves the car through the exit button while driving and works
// the on-foot use button while walking, since only one of them is shown at a time.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "platform/Ui.h"

namespace mm {

class ButtonShortcut : public Component {
 public:
  std::string inputButton = "Use";
  std::vector<Ref<platform::Selectable>> targets;

 protected:
  // Engine, each frame: clicks the first reachable target on the frame after a press.
  void Update() override;
};

}  // namespace mm
