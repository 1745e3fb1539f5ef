#pragma once
// The clock on the screen: the sky's hour and minute as "HH:MM", every frame.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Sky.h"
#include "platform/Ui.h"

namespace mm {

class ShowTimeNimbra : public Component {
 public:
  Ref<platform::Text> textTime;
  Ref<platform::SkyCore> nimbraCore;

 protected:
  // Engine, each frame, paused or not: writes the clock text.
  void Update() override;
};

}  // namespace mm
