#pragma once
// A keyboard shortcut for on-screen buttons: when the named input button is pressed, the
// first of `targets` that is shown and interactable is clicked, as a tap on it would; with
// `skipCovered`, only when no other element (a panel over it) would take that tap.
// "Use" (E on the keyboard) leaves the car through the exit button while driving and works
// the on-foot use button while walking, since only one of them is shown at a time.
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Input.h"
#include "platform/Ui.h"

namespace mm {

class ButtonShortcut : public Component {
 public:
  std::string inputButton{platform::Buttons::Use};
  std::vector<Ref<platform::Selectable>> targets;
  bool skipCovered = false;

 protected:
  // Engine, each frame: clicks the first reachable target on the frame after a press.
  void Update() override;
};

}  // namespace mm
