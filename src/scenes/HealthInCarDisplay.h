#pragma once
// The health sits on the on-foot body, which is switched off while the player drives; thirst
// goes on hurting it there. This keeps the health bar true in the car and shows the lose
// panel when the health runs out during a drive, as the health itself does on foot.
#include "core/Component.h"
#include "core/Ref.h"

namespace mm {

class PlayerHealthSystems;

class HealthInCarDisplay : public Component {
 public:
  Ref<PlayerHealthSystems> health;

 protected:
  // Engine, each frame: only while the health's own object is inactive.
  void Update() override;
};

}  // namespace mm
