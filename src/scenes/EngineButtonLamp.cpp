#include "scenes/EngineButtonLamp.h"

#include <cmath>

#include "core/Engine.h"

namespace mm {

void EngineButtonLamp::Update() {
  if (!car || !face) return;
  if (car->engineRunning()) {
    shown_ = Shown::Running;
    face->color = runningColor;
  } else if (car->engineStarting()) {
    shown_ = Shown::Starting;
    // Real time, so the pulse shows even when the game's clock is slowed.
    float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(engine().time().unscaledTime) * 12.0f);
    Color c = startingColor;
    c.a *= 0.55f + 0.45f * pulse;
    face->color = c;
  } else {
    shown_ = Shown::Stopped;
    face->color = stoppedColor;
  }
}

}  // namespace mm
