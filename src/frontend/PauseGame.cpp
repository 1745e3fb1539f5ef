/*
 * Keeps game time stopped or running in step with the pause menu's own active flag.
 */
#include "frontend/PauseGame.h"

#include "core/Engine.h"

namespace mm {

void PauseGame::PauseGameOnOff() {
  GameObject* menu = pauseMenu.get();
  if (!menu) return;
  menu->SetActive(!menu->activeSelf());
  froze_ = menu->activeSelf();
  engine().SetTimeScale(froze_ ? 0.0f : 1.0f);
}

void PauseGame::OnDestroy() {
  // Without a freeze of its own, it leaves the time scale alone.
  if (froze_) engine().SetTimeScale(1);
}

}  // namespace mm
