#pragma once
// Input as the game reads it, and as devices feed it. The game reads named analogue axes,
// buttons and the look movement through Input (engine().Get<platform::Input>()); devices
// (keyboard and mouse, the on-screen controls, tests, tools) write them through InputFeed
// (engine().Get<platform::InputFeed>()), the same service seen from the other side. Button
// presses and look movement fed between frames, or during a frame, show from the start of
// the next frame: a press in GetButtonDown for exactly that one frame, look movement summed
// until then. Axes read their fed value at once and hold it until it changes; several
// feeders of one axis do not fight, the axis reads the value of largest magnitude.
#include <string_view>

#include "core/Math.h"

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

// Button names the game reads and the devices press (each device maps its own keys to them).
namespace Buttons {
inline constexpr std::string_view Jump = "Jump";
inline constexpr std::string_view Use = "Use";  // the use button on foot, EXIT in the car
inline constexpr std::string_view Drop = "Drop";
inline constexpr std::string_view Store = "Store";
inline constexpr std::string_view Slot1 = "Slot1";  // the inventory's slots, left to right
inline constexpr std::string_view Slot2 = "Slot2";
inline constexpr std::string_view Slot3 = "Slot3";
inline constexpr std::string_view Slot4 = "Slot4";
inline constexpr std::string_view Submit = "Submit";  // confirms: START, START AGAIN
inline constexpr std::string_view Pause = "Pause";    // pauses, or backs out of a panel
inline constexpr std::string_view Fire = "Fire";      // the gun's trigger
inline constexpr std::string_view Reload = "Reload";
inline constexpr std::string_view EngineOnOff = "EngineOnOff";  // the car's dashboard buttons
inline constexpr std::string_view Lights = "Lights";
inline constexpr std::string_view Mirror = "Mirror";
inline constexpr std::string_view Radio = "Radio";  // the radio on / off
inline constexpr std::string_view RadioNext = "RadioNext";
inline constexpr std::string_view RadioPrevious = "RadioPrevious";
inline constexpr std::string_view Menu = "Menu";  // back to the menu from the lose panel
}  // namespace Buttons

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

// What devices write. A feeder is any address that names one device (an on-screen stick
// feeds under its own), so that letting go of one device leaves the others' values alone.
class InputFeed {
 public:
  virtual ~InputFeed() = default;
  // The anonymous device's value of an axis (clamped to -1..1; not finite reads 0).
  virtual void SetAxis(std::string_view name, float value) = 0;
  // One feeder's value of an axis, held until changed.
  virtual void SetAxisFeed(const void* feeder, std::string_view name, float value) = 0;
  // Drops every axis value the feeder gave.
  virtual void ClearFeeder(const void* feeder) = 0;
  // Look movement in degrees (x: yaw to the right, y: pitch up); not finite is ignored.
  virtual void AddLookDelta(Vector2 degrees) = 0;
  // A button held (true) or released (false).
  virtual void SetButton(std::string_view name, bool down) = 0;
  // Every button released, every axis and the pending look movement back to rest (focus
  // lost).
  virtual void ReleaseAll() = 0;
};

}  // namespace mm::platform
