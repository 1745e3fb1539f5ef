#pragma once
// Keyboard, mouse and touch into the engine's input feed and the UI's pointer routing.
//
// Key map (the one place it is written down):
//   W / Up arrow      walk forward ("Vertical" +1), accelerate ("Throttle" 1)
//   S / Down arrow    walk back ("Vertical" -1), brake and reverse ("Brake" 1)
//   A / Left arrow    walk left ("Horizontal" -1), steer left ("Steer" -1)
//   D / Right arrow   walk right ("Horizontal" +1), steer right ("Steer" +1)
//   Space             handbrake ("Handbrake" 1); also the button "Jump"
//   E                 the button "Use" (the on-screen use button; EXIT in the car)
//   G                 the button "Drop" (DROP)
//   F                 the button "Store" (STORE)
//   1 2 3 4           the buttons "Slot1" .. "Slot4" (the inventory's slots)
//   Enter             the button "Submit" (the lose panel's START AGAIN)
//   R                 the button "Reload" (the gun's RELOAD)
//   Q                 the button "EngineOnOff" (the car's ENGINE)
//   L                 the button "Lights" (LIGHTS)
//   M                 the buttons "Mirror" (MIRROR) and "Menu" (the lose panel's MENU,
//                     which covers the mirror while it shows)
//   P                 the button "Radio" (the radio's RADIO / OFF)
//   , .               the buttons "RadioPrevious" and "RadioNext" (<< and >>)
//   Left mouse        while the mouse looks around: the button "Fire" (the gun's FIRE)
//   Escape            the button "Pause"; also lets the mouse go
//   Mouse             on foot, looks around: the pointer is captured while the player walks
//                     and no panel that needs it (lose panel, menus) is shown
//   Tab               lets the mouse go / captures it again (in the car: mouse look on / off)
//   Right mouse held  look around with the mouse
//   Left mouse, touch press, drag and release on the on-screen controls (dashboard buttons,
//                     stick, look pad, pedals, sliders, toggles) while the pointer is free;
//                     on foot a click where there is no button captures the mouse again
//   F11               fullscreen on / off
//   F12               screenshot into <data dir>/screenshots/
//   F3                developer overlay (frame rate, draw counts, debug rays, log)
#include <SDL2/SDL.h>

#include <map>
#include <set>
#include <vector>

#include "core/Engine.h"
#include "core/Ref.h"

namespace mm {
class CursorPanel;
namespace platform {
class FirstPersonWalker;
class InputFeed;
class Ui;
}  // namespace platform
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
  // Once a frame, before the engine's tick: captures the mouse while the player walks and
  // no panel needs the pointer, lets it go otherwise.
  void Update(SDL_Window* window);
  bool mouseLook() const;
  // The player walks (an active walker) and no panel wants the pointer.
  bool onFoot() const { return onFoot_; }
  bool panelShown() const { return panelShown_; }

 private:
  void Refresh(SDL_Window* window, bool was);
  void ApplyKeys();
  void SetLook(SDL_Window* window, bool toggle, bool held);
  Vector2 ToScreen(SDL_Window* window, float x, float y) const;
  Vector2 FingerToScreen(SDL_Window* window, float nx, float ny) const;
  int PointerFor(SDL_FingerID id);

  Engine* engine_ = nullptr;
  platform::InputFeed* input_ = nullptr;
  platform::Ui* ui_ = nullptr;
  std::set<SDL_Scancode> held_;
  std::map<SDL_FingerID, int> fingers_;
  bool lookToggle_ = false, lookHeld_ = false;
  bool mouseDown_ = false;
  // On foot the mouse looks unless the player let it go (Escape, Tab).
  bool onFoot_ = false, panelShown_ = false, released_ = false;
  // Looked up again now and then: the scene can change under us.
  Ref<platform::FirstPersonWalker> walker_;
  std::vector<Ref<CursorPanel>> panels_;
  long long lastLookup_ = -1000;
};

}  // namespace mm::desktop
