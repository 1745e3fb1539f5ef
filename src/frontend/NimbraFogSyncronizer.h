#pragma once
// Tints the scene's fog each frame with the colour of the day gradient at the sky's time
// of day, so the haze darkens at night and glows at dawn and dusk.
#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "platform/Sky.h"

namespace mm {

class NimbraFogSyncronizer : public Component {
 public:
  // Unset: the first sky core of the scene, looked up when the component is enabled.
  Ref<platform::SkyCore> m_nimbraCoreSystem;
  Gradient m_fogColorGradient;  // position 0 at hour 0, 1 at hour 24; must be set

 protected:
  // Engine, whenever the component starts running: finds the sky when none is set.
  void OnEnable() override;
  // Engine, each frame, paused or not: sets the fog colour.
  void Update() override;
};

}  // namespace mm
