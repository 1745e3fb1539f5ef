#pragma once
// A passive label with the stored kilometres, read once when it appears.
#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Ui.h"

namespace mm {

class DistanceDisplay : public Component {
 public:
  Ref<platform::Text> distanceText;  // must be set

 protected:
  // Engine, once when the label is live: shows the stored distance (0 when none).
  void OnCreate() override;
};

}  // namespace mm
