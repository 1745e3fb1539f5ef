#pragma once
// Game analytics: initialise, then send named design events. Failures stay inside the
// service; the game never waits for it.
#include <string_view>

namespace mm::platform {

class Analytics {
 public:
  virtual ~Analytics() = default;
  // Starts a session. Events sent before it are kept and recorded with it.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void NewDesignEvent(std::string_view eventName) = 0;
  virtual void NewDesignEvent(std::string_view eventName, float value) = 0;
};

}  // namespace mm::platform
