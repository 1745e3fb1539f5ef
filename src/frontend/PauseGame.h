#pragma once
// The pause button: shows or hides the pause menu and freezes or resumes game time with it.
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Ref.h"

namespace mm {

class PauseGame : public Component {
 public:
  Ref<GameObject> pauseMenu;  // must be set

  // The pause button's handler: flips the pause menu; time stands still while it shows.
  void PauseGameOnOff();

 protected:
  // Engine, when the game scene goes (to the menu) while paused: time runs again, so the
  // next scene does not start frozen.
  void OnDestroy() override;

 private:
  bool froze_ = false;
};

}  // namespace mm
