#pragma once
// Input as the game reads it: named analogue axes and buttons, fed by whatever device the
// build has (tests, keyboard and mouse, the on-screen controls).
#include <string_view>

#include "engine/core/Math.h"

namespace mm::platform {

// Axis names the game and the controllers read.
namespace Axes {
inline constexpr std::string_view Horizontal = "Horizontal";  // walk sideways, -1..1
inline constexpr std::string_view Vertical = "Vertical";      // walk forward/back, -1..1
inline constexpr std::string_view Steer = "Steer";            // car steering, -1 left..1 right
inline constexpr std::string_view Throttle = "Throttle";      // car accelerator, 0..1
inline constexpr std::string_view Brake = "Brake";            // car brake / reverse, 0..1
inline constexpr std::string_view Handbrake = "Handbrake";    // 0..1
}  // namespace Axes

class Input {
 public:
  virtual ~Input() = default;
  // Value of a named axis this frame, -1..1; 0 for an axis nobody feeds.
  virtual float GetAxis(std::string_view name) const = 0;
  // Look movement this frame in degrees (x: yaw to the right, y: pitch up).
  virtual Vector2 lookDelta() const = 0;
  // Held buttons by name ("Jump", "Use", ...), and the one frame after a press.
  virtual bool GetButton(std::string_view name) const = 0;
  virtual bool GetButtonDown(std::string_view name) const = 0;
};

}  // namespace mm::platform
