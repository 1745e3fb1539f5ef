/*
 * Turns SDL events into axis values, button states and UI pointer calls, and decides whether the
 * mouse looks around or acts as a pointer. Attach must come first, as it supplies the input feed
 * and the UI. Update then works out once a frame whether the player is on foot and whether a panel
 * is open, and Handle changes the look flags as events arrive. mouseLook combines these flags into
 * one answer, and Refresh passes a change in that answer on to SDL.
 */
#include "desktop/Controls.h"

#include "platform/Input.h"
#include "platform/Ui.h"
#include "platform/Walker.h"
#include "scenes/CursorPanel.h"

namespace mm::desktop {

namespace {

namespace Buttons = platform::Buttons;

// With two keys for one direction, letting go of one keeps the direction while the other is down.
bool Any(const std::set<SDL_Scancode>& held, SDL_Scancode a, SDL_Scancode b) {
  return held.count(a) || held.count(b);
}

// The buttons keys hold down: each with its key and maybe a second one. M is the mirror
// while driving and the menu on the lose panel, which covers the mirror.
struct KeyButton {
  std::string_view button;
  SDL_Scancode key;
  SDL_Scancode alt = SDL_SCANCODE_UNKNOWN;
};
// One key may serve several rows, as M does, since ApplyKeys checks the rows independently.
constexpr KeyButton kKeyButtons[] = {
    {Buttons::Jump, SDL_SCANCODE_SPACE},
    {Buttons::Use, SDL_SCANCODE_E},
    {Buttons::Drop, SDL_SCANCODE_G},
    {Buttons::Store, SDL_SCANCODE_F},
    {Buttons::Slot1, SDL_SCANCODE_1},
    {Buttons::Slot2, SDL_SCANCODE_2},
    {Buttons::Slot3, SDL_SCANCODE_3},
    {Buttons::Slot4, SDL_SCANCODE_4},
    {Buttons::Submit, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
    {Buttons::Pause, SDL_SCANCODE_ESCAPE},
    {Buttons::Reload, SDL_SCANCODE_R},
    {Buttons::EngineOnOff, SDL_SCANCODE_Q},
    {Buttons::Lights, SDL_SCANCODE_L},
    {Buttons::Mirror, SDL_SCANCODE_M},
    {Buttons::Menu, SDL_SCANCODE_M},
    {Buttons::Radio, SDL_SCANCODE_P},
    {Buttons::RadioNext, SDL_SCANCODE_PERIOD},
    {Buttons::RadioPrevious, SDL_SCANCODE_COMMA},
};

}  // namespace

void Controls::Attach(Engine& engine) {
  engine_ = &engine;
  input_ = engine.Get<platform::InputFeed>();
  ui_ = engine.Get<platform::Ui>();
}

// Recomputes the whole keyboard state from held_ instead of applying a single event, so the order
// of presses does not matter. Opposite directions cancel: A and D together give 1 - 1 = 0.
// Throttle and brake are separate axes and can both be 1.
void Controls::ApplyKeys() {
  if (!input_) return;
  float right = Any(held_, SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) ? 1.0f : 0.0f;
  float left = Any(held_, SDL_SCANCODE_A, SDL_SCANCODE_LEFT) ? 1.0f : 0.0f;
  float up = Any(held_, SDL_SCANCODE_W, SDL_SCANCODE_UP) ? 1.0f : 0.0f;
  float down = Any(held_, SDL_SCANCODE_S, SDL_SCANCODE_DOWN) ? 1.0f : 0.0f;
  float space = held_.count(SDL_SCANCODE_SPACE) ? 1.0f : 0.0f;
  // The keyboard feeds under its own name, so the on-screen stick and pedals add to it
  // rather than fight it.
  const void* kb = this;
  input_->SetAxisFeed(kb, platform::Axes::Horizontal, right - left);
  input_->SetAxisFeed(kb, platform::Axes::Vertical, up - down);
  input_->SetAxisFeed(kb, platform::Axes::Steer, right - left);
  input_->SetAxisFeed(kb, platform::Axes::Throttle, up);
  input_->SetAxisFeed(kb, platform::Axes::Brake, down);
  input_->SetAxisFeed(kb, platform::Axes::Handbrake, space);
  for (const KeyButton& k : kKeyButtons)
    input_->SetButton(
        k.button, held_.count(k.key) > 0 || (k.alt != SDL_SCANCODE_UNKNOWN && held_.count(k.alt)));
}

// Needed when the window loses focus: the key-up events may then never arrive, and keys left in
// held_ would stay pressed. The axes go in one call because they were all fed under this object's
// address.
void Controls::ReleaseAll() {
  held_.clear();
  if (input_) {
    input_->ClearFeeder(this);
    for (const KeyButton& k : kKeyButtons) input_->SetButton(k.button, false);
    input_->SetButton(Buttons::Fire, false);
  }
  if (ui_) ui_->ReleaseAllPointers();
  fingers_.clear();
  mouseDown_ = false;
  lookHeld_ = false;
}

// An open panel overrides everything else. On foot, looking is the default and released_ turns it
// off; otherwise it is off until lookToggle_ turns it on. Holding the right button gives look in
// both modes: on foot after Tab, released_ is true and the answer is false, but it becomes true
// while the button is held.
bool Controls::mouseLook() const {
  if (panelShown_) return false;
  if (onFoot_) return !released_ || lookHeld_;
  return lookToggle_ || lookHeld_;
}

// The caller must take `was` from mouseLook() before it changes any flag; taken later, it would
// equal the new answer and the switch would be missed.
void Controls::Refresh(SDL_Window* window, bool was) {
  if (mouseLook() == was) return;
  if (window) SDL_SetRelativeMouseMode(mouseLook() ? SDL_TRUE : SDL_FALSE);
  // A press that was going to the on-screen controls ends when the mouse starts looking.
  if (mouseLook() && mouseDown_ && ui_) {
    mouseDown_ = false;
    ui_->ReleaseAllPointers();
  }
}

void Controls::SetLook(SDL_Window* window, bool toggle, bool held) {
  bool was = mouseLook();
  lookToggle_ = toggle;
  lookHeld_ = held;
  Refresh(window, was);
}

void Controls::Update(SDL_Window* window) {
  if (!engine_) return;
  const bool was = mouseLook();
  // The walker and the panels are looked up twice a second (and when the walker is gone),
  // not every frame: a scene has many objects.
  const long long frame = engine_->time().frameCount;
  // After a lookup at frame 100 the next comes at frame 130, unless the walker goes away sooner.
  // The last test covers a frame counter that has started again from a lower value. The initial
  // -1000 makes the first call do a lookup.
  if (!walker_ || frame - lastLookup_ >= 30 || frame < lastLookup_) {
    lastLookup_ = frame;
    auto walkers = engine_->FindObjectsOfType<platform::FirstPersonWalker>(true);
    walker_ = walkers.empty() ? nullptr : walkers.front();
    panels_.clear();
    for (CursorPanel* p : engine_->FindObjectsOfType<CursorPanel>(true)) panels_.emplace_back(p);
  }
  bool panel = false;
  for (auto& p : panels_)
    if (p && p->isActiveAndEnabled()) panel = true;
  const bool foot = walker_ && walker_->isActiveAndEnabled();
  // Back on foot (out of the car, a panel closed): the mouse looks again.
  if (foot && !panel && (!onFoot_ || panelShown_)) released_ = false;
  onFoot_ = foot;
  panelShown_ = panel;
  Refresh(window, was);
}

Vector2 Controls::ToScreen(SDL_Window* window, float x, float y) const {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  if (window) {
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
  }
  // Mouse positions come in window units, which differ from pixels on high-density displays. An
  // 800-wide window with a 1600-wide drawable gives a factor of 2, so x = 100 becomes 200. A
  // missing window or a zero size gives a factor of 1.
  float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1;
  float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1;
  return platform::Ui::FromWindow(x * sx, y * sy, dh);
}

Vector2 Controls::FingerToScreen(SDL_Window* window, float nx, float ny) const {
  int dw = 1, dh = 1;
  if (window) SDL_GL_GetDrawableSize(window, &dw, &dh);
  // SDL reports touch positions as fractions of the window, so 0.5 on a 1600-wide drawable is
  // pixel 800.
  return platform::Ui::FromWindow(nx * static_cast<float>(dw), ny * static_cast<float>(dh), dh);
}

// Keeps one small number for a finger as long as it is down. A new finger gets one more than the
// highest in use, starting at 1 so that it cannot clash with the mouse: with 1 and 3 in use, the
// next is 4.
int Controls::PointerFor(SDL_FingerID id) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) return it->second;
  int next = 1;
  for (auto& [f, p] : fingers_) next = std::max(next, p + 1);
  fingers_[id] = next;
  return next;
}

Action Controls::Handle(const SDL_Event& e, SDL_Window* window) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      SDL_Scancode sc = e.key.keysym.scancode;
      // Auto-repeat is left out here, or holding Tab would keep flipping the look mode. Repeats
      // still reach held_ below, where inserting a key twice changes nothing.
      if (down && !e.key.repeat) {
        if (sc == SDL_SCANCODE_F11) return Action::ToggleFullscreen;
        if (sc == SDL_SCANCODE_F12) return Action::Screenshot;
        if (sc == SDL_SCANCODE_F3) return Action::ToggleOverlay;
        if (sc == SDL_SCANCODE_TAB) {
          const bool was = mouseLook();
          if (onFoot_)
            released_ = !released_;
          else
            lookToggle_ = !lookToggle_;
          Refresh(window, was);
        }
        // Does not return, so the key also goes into held_ and presses the Pause button.
        if (sc == SDL_SCANCODE_ESCAPE) {
          const bool was = mouseLook();
          released_ = true;
          lookToggle_ = lookHeld_ = false;
          Refresh(window, was);
        }
      }
      if (down)
        held_.insert(sc);
      else
        held_.erase(sc);
      ApplyKeys();
      return Action::None;
    }
    case SDL_MOUSEMOTION:
      // SDL can also send touches as mouse events; the finger cases below handle those, so they
      // would count twice here.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return Action::None;
      if (mouseLook()) {
        if (input_)
          input_->AddLookDelta({static_cast<float>(e.motion.xrel) * kMouseDegreesPerPixel,
                                -static_cast<float>(e.motion.yrel) * kMouseDegreesPerPixel});
      } else if (mouseDown_ && ui_) {
        ui_->PointerMove(kMousePointer, ToScreen(window, static_cast<float>(e.motion.x),
                                                 static_cast<float>(e.motion.y)));
      }
      return Action::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return Action::None;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_RIGHT) {
        SetLook(window, lookToggle_, down);
        return Action::None;
      }
      if (e.button.button == SDL_BUTTON_LEFT && input_) {
        // While the mouse looks around, the left button is the trigger ("Fire").
        if (!down) input_->SetButton(Buttons::Fire, false);
        if (down && mouseLook()) {
          input_->SetButton(Buttons::Fire, true);
          return Action::None;
        }
      }
      if (e.button.button != SDL_BUTTON_LEFT || !ui_) return Action::None;
      Vector2 p = ToScreen(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // On foot with the mouse let go, a click beside every button takes it back to looking.
      if (down && onFoot_ && !panelShown_ && released_ &&
          !dynamic_cast<platform::Button*>(ui_->SelectableAt(p)) &&
          !dynamic_cast<platform::TouchButton*>(ui_->SelectableAt(p))) {
        const bool was = mouseLook();
        released_ = false;
        Refresh(window, was);
        return Action::None;
      }
      if (down && !mouseLook()) {
        mouseDown_ = true;
        ui_->PointerDown(kMousePointer, p);
      } else if (!down && mouseDown_) {
        mouseDown_ = false;
        ui_->PointerUp(kMousePointer, p);
      }
      return Action::None;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!ui_) return Action::None;
      Vector2 p = FingerToScreen(window, e.tfinger.x, e.tfinger.y);
      int id = PointerFor(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        ui_->PointerDown(id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        ui_->PointerMove(id, p);
      } else {
        ui_->PointerUp(id, p);
        // Forgotten only after PointerUp has used the number, which then becomes free for a later
        // finger.
        fingers_.erase(e.tfinger.fingerId);
      }
      return Action::None;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAll();
        const bool was = mouseLook();
        // This outlasts the loss of focus, so on foot looking does not resume by itself when focus
        // returns; Tab or a click beside the buttons brings it back.
        released_ = true;
        lookToggle_ = lookHeld_ = false;
        Refresh(window, was);
      }
      return Action::None;
    default:
      return Action::None;
  }
}

}  // namespace mm::desktop
