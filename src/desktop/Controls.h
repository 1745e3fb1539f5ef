#pragma once
// Keyboard, mouse and touch into the engine's input service and the UI's pointer routing.
//
// Key map (the one place it is written down):
//   W / Up arrow      walk forward ("Vertical" +1), accelerate ("Throttle" 1)
//   S / Down arrow    walk back ("Vertical" -1), brake and reverse ("Brake" 1)
//   A / Left arrow    walk left ("Horizontal" -1), steer left ("Steer" -1)
//   D / Right arrow   walk right ("Horizontal" +1), steer right ("Steer" +1)
//   Space             handbrake ("Handbrake" 1); also the button "Jump"
//   E                 the button "Use" (the on-screen use button)
//   Escape            the button "Pause" (the pause button; closes an open settings panel);
//                     also lets the mouse go
//   Right mouse held  look around with the mouse
//   Tab               mouse look on / off
//   Left mouse, touch press, drag and release on the on-screen controls (dashboard buttons,
//                     stick, look pad, pedals, sliders, toggles)
//   F11               fullscreen on / off
//   F12               screenshot into <data dir>/screenshots/
//   F3                developer overlay (frame rate, draw counts, debug rays, log)
#include <SDL2/SDL.h>

#include <map>
#include <set>

#include "engine/core/Engine.h"

namespace mm {
class InputService;
namespace platform {
class Ui;
}
}  // namespace mm

namespace mm::desktop {

// What the window should do after an event (keys the app itself handles).
enum class Action { None, ToggleFullscreen, Screenshot, ToggleOverlay };

class Controls {
 public:
  static constexpr float kMouseDegreesPerPixel = 0.15f;
  static constexpr int kMousePointer = 0;  // touch fingers get ids from 1

  void Attach(Engine& engine);
  // One SDL event. `window` converts window coordinates to the drawable's pixels.
  Action Handle(const SDL_Event& e, SDL_Window* window);
  // Lets go of every key, button and pointer (focus lost, shutdown).
  void ReleaseAll();
  bool mouseLook() const { return lookToggle_ || lookHeld_; }
  // While blocked (a menu or the pause screen is up) mouse look is off and Tab and the
  // right button do not turn it on, so the pointer stays free for the screen.
  void BlockLook(SDL_Window* window, bool blocked);

 private:
  void ApplyKeys();
  void SetLook(SDL_Window* window, bool toggle, bool held);
  Vector2 ToScreen(SDL_Window* window, float x, float y) const;
  Vector2 FingerToScreen(SDL_Window* window, float nx, float ny) const;
  int PointerFor(SDL_FingerID id);

  Engine* engine_ = nullptr;
  InputService* input_ = nullptr;
  platform::Ui* ui_ = nullptr;
  std::set<SDL_Scancode> held_;
  std::map<SDL_FingerID, int> fingers_;
  bool lookToggle_ = false, lookHeld_ = false;
  bool lookBlocked_ = false;
  bool mouseDown_ = false;
};

}  // namespace mm::desktop
