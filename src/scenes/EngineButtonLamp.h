#pragma once
// The engine button's look follows the engine: plain while it is stopped, a pulsing amber
// while a start counts down (presses are ignored then), green while it runs.
#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class EngineButtonLamp : public Component {
 public:
  Ref<platform::VehicleController> car;
  Ref<platform::Image> face;  // the button's background
  Color stoppedColor{0.14f, 0.14f, 0.16f, 0.85f};
  Color startingColor{0.85f, 0.55f, 0.1f, 0.9f};
  Color runningColor{0.12f, 0.55f, 0.22f, 0.9f};

  enum class Shown { Stopped, Starting, Running };
  Shown shown() const { return shown_; }

 protected:
  // Engine, each frame: colours the face after the engine's state.
  void Update() override;

 private:
  Shown shown_ = Shown::Stopped;
};

}  // namespace mm
