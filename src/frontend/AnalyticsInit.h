#pragma once
// Starts the analytics session and sends the design event "test_event" when its object
// comes alive.
#include <string_view>

#include "core/Component.h"

namespace mm {

class AnalyticsInit : public Component {
 public:
  static constexpr std::string_view kEvent = "test_event";

 protected:
  // Engine, once when the object is first active in a loaded scene.
  void OnCreate() override;
};

}  // namespace mm
