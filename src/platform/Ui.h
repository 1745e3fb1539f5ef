#pragma once
// On-screen UI: elements are components on objects under a screen Canvas, and the UI
// service (engine().Get<platform::Ui>()) routes pointers to them and lists what to draw.
// The service promises: an element is shown and reachable only while its object is active
// in the hierarchy and the component is enabled; each element's rectangle comes from its
// RectTransform, laid out in reference pixels (1280 x 720 by default) and scaled to the
// window; a press goes to the top-most interactable selectable under the point, its drags
// and release follow it, and a release over the same element clicks it; taps, pointer
// presses and clicks are delivered on the main thread between frames.
//
// Screen coordinates are window pixels with the origin at the BOTTOM-LEFT corner and y up
// (anchors (0,0) = bottom-left, (1,1) = top-right). Ui::FromWindow converts from the usual
// top-left window coordinates.
#include <functional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace mm::platform {

// How the UI service presses and releases selectables and delivers their pointer events;
// defined by the service.
struct SelectableAccess;

struct UiRect {
  float x = 0, y = 0;  // bottom-left corner
  float width = 0, height = 0;
  bool Contains(Vector2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr bool operator==(const UiRect&) const = default;
};

// Handlers of a UI event, of two kinds: those bound in the scene (by the scene builder)
// and those added at run time. Invoke calls the scene handlers, then the run-time ones,
// each in the order added. Handlers may add or remove handlers, or invoke other events,
// while they run; changes take effect from the next Invoke.
template <class... Args>
class UiEvent {
 public:
  using Handler = std::function<void(Args...)>;
  // For scene builders: a handler that is part of the scene.
  void AddSceneHandler(Handler h) { scene_.push_back(std::move(h)); }
  // A run-time handler.
  void AddListener(Handler h) { runtime_.push_back(std::move(h)); }
  // Removes every run-time handler; handlers bound in the scene stay.
  void RemoveAllListeners() { runtime_.clear(); }
  int sceneHandlerCount() const { return static_cast<int>(scene_.size()); }
  int listenerCount() const { return static_cast<int>(runtime_.size()); }
  void Invoke(Args... args) const {
    auto scene = scene_;
    auto runtime = runtime_;
    for (auto& h : scene)
      if (h) h(args...);
    for (auto& h : runtime)
      if (h) h(args...);
  }

 private:
  std::vector<Handler> scene_;
  std::vector<Handler> runtime_;
};

// The screen a tree of elements is laid out on. A canvas below another canvas is part of
// the outer one's tree.
class Canvas : public Component {
 public:
  int sortingOrder = 0;                    // higher draws on top and takes taps first
  Vector2 referenceResolution{1280, 720};  // the layout's reference pixels
  // How the layout scales to the window: 0 follows the width, 1 the height, between them a
  // logarithmic blend (0.5: the geometric mean).
  float matchWidthOrHeight = 0.5f;
  // Expand: the whole reference layout stays on the screen whatever the window's shape (the
  // smaller of the two ratios wins); matchWidthOrHeight then plays no part.
  bool expand = false;

  // Screen pixels per reference pixel for the current window.
  float scaleFactor() const;
  // The whole window, in screen pixels.
  UiRect screenRect() const;
};

// Layout of an element relative to its parent's rectangle, in reference pixels: the anchor
// box lies between anchorMin and anchorMax (fractions of the parent), the element's size is
// the anchor box's size plus sizeDelta, and its pivot sits at anchoredPosition from the
// pivot's point in the anchor box. The object's local scale (x, y) scales it about the
// pivot. An object under a canvas without a RectTransform takes its parent's rectangle.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // Fill the parent, with margins in reference pixels.
  void SetStretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // A fixed-size element whose pivot is at `position` from the anchor point `anchor`.
  void SetAnchored(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivotAt = {0.5f, 0.5f});

  // The element's rectangle in screen pixels (bottom-left origin); computed from the
  // parents each time.
  UiRect rect() const;
};

// Something drawn. The renderer reads the draw list (Ui::DrawList).
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;  // takes taps (and blocks them for what lies below)
};

// A plain coloured panel, a picture, or a fill gauge.
class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  std::string sprite;  // texture name; empty: a plain colour
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Where the fill starts: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial
  // 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Written raw by gauges (values outside 0..1 are kept); the renderer clamps when drawing.
  float fillAmount = 1;
  bool preserveAspect = false;
};

// A picture target: the renderer draws the texture or render target named `texture` here
// (the rear view camera renders into one).
class RawImage : public Graphic {
 public:
  std::string texture;
  UiRect uvRect{0, 0, 1, 1};
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A text label (UTF-8). Labels take no taps unless asked, so a label on a button does not
// shadow it.
class Text : public Graphic {
 public:
  Text() {
    color = Color(0.196f, 0.196f, 0.196f, 1);
    raycastTarget = false;
  }
  std::string text;
  int fontSize = 24;  // reference pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
};

// Something the player can press. The service delivers pointer events to the selectable
// on the top-most element under the pointer, or on its nearest parent.
struct PointerEvent {
  int pointerId = 0;
  Vector2 position;       // screen pixels
  Vector2 delta;          // since the last event of this pointer, screen pixels
  Vector2 pressPosition;  // where the pointer went down
  UiRect rect;            // the selectable's rectangle
  float scale = 1;        // screen pixels per reference pixel
};

class Selectable : public Component {
 public:
  bool interactable = true;
  // Tinted by state when set (the renderer multiplies its colour by tint()).
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Takes input: interactable, enabled and active in the hierarchy.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  bool isPressed() const { return pressed_; }
  Color tint() const;

 protected:
  friend struct SelectableAccess;
  // UI service: pointer events while this element is pressed, then OnClick when the
  // pointer comes up over the element it went down on.
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnClick() {}
  // Engine: a press in progress ends when the element is hidden or disabled.
  void OnDisable() override;
  // A press that ended without its pointer coming up (the element was hidden).
  virtual void OnRelease() {}

 private:
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  UiEvent<> onClick;

 protected:
  void OnClick() override { onClick.Invoke(); }
};

// An on/off switch. Changing the state calls the handlers at once, within the call, and
// only on a real change; a handler may switch other toggles (or this one), whose handlers
// then run at once, nested.
class Toggle : public Selectable {
 public:
  UiEvent<bool> onValueChanged;
  Ref<Graphic> graphic;  // the check mark: enabled exactly while on

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  // For scene builders and layout: sets the state without calling handlers.
  void SetIsOnWithoutNotify(bool on);

 protected:
  // A tap flips the state.
  void OnClick() override { SetIsOn(!isOn_); }
  // Engine: when shown; the check mark catches up with a state set before it was linked.
  void OnEnable() override;

 private:
  bool isOn_ = false;
};

// A value between minValue and maxValue, set by dragging along the element.
class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  Ref<Image> fillImage;       // its fillAmount follows the normalised value
  Ref<RectTransform> handle;  // its anchors follow the normalised value
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  float normalizedValue() const;
  // Clamped to the range; the handlers run only on a real change (none are called while
  // none are added).
  void SetValue(float v);
  void SetValueWithoutNotify(float v);

 protected:
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  // Engine: when shown; the fill and handle catch up with the value.
  void OnEnable() override { RefreshVisuals(); }

 private:
  void SetFromPointer(const PointerEvent& e);
  void RefreshVisuals();
  float value_ = 0;
};

// --- The first-person package's on-screen controls ---

// A fire/reload style button polled each frame: IsClicked() is true during exactly the one
// frame after a tap (a tap between frames N and N+1, or during frame N, is seen in frame
// N+1 only).
class TouchButton : public Selectable {
 public:
  bool IsClicked() const;
  bool IsPressed() const { return isPressed(); }

 protected:
  void OnClick() override;

 private:
  long long clickFrame_ = -2;
};

// A movement stick: while held it feeds the axes named below with the finger's offset from
// the stick's centre divided by `radius` (length at most 1); released, it feeds 0.
class TouchStick : public Selectable {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float radius = 100;          // reference pixels of travel for a full deflection
  bool centreOnTouch = false;  // true: the stick centres where the finger lands
  Ref<RectTransform> knob;     // moved with the finger, when set
  Vector2 value() const { return value_; }

 protected:
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnRelease() override;

 private:
  void Feed(Vector2 v);
  Vector2 value_;
  Vector2 origin_;
};

// A look area: dragging on it feeds look deltas (degrees) to the input service.
class LookPad : public Selectable {
 public:
  float sensitivity = 0.15f;  // degrees per reference pixel dragged
  bool invertY = false;       // false: dragging up looks up

 protected:
  void OnDrag(const PointerEvent& e) override;
};

// One thing to draw, in draw order (later items on top).
struct UiDrawItem {
  const Graphic* graphic = nullptr;
  UiRect rect;
  Color color;  // the graphic's colour times the tint of a selectable targeting it
  const Canvas* canvas = nullptr;
};

// The engine's UI service (engine().Get<platform::Ui>()).
class Ui {
 public:
  virtual ~Ui() = default;
  // Window size in pixels; the layout scales to it (1280 x 720 until set).
  virtual void SetScreenSize(int width, int height) = 0;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  // Pointers (touch fingers or the mouse) by id. The press goes to the top-most active,
  // interactable selectable under the point; its drags and release follow it; a release
  // over the same element clicks it.
  virtual void PointerDown(int pointerId, Vector2 screenPoint) = 0;
  virtual void PointerMove(int pointerId, Vector2 screenPoint) = 0;
  virtual void PointerUp(int pointerId, Vector2 screenPoint) = 0;
  // A tap (press and release at the point). True when a selectable took it.
  virtual bool Tap(Vector2 screenPoint) = 0;
  // Clicks an element directly, as a tap on it would (tests, keyboard shortcuts). Nothing
  // happens unless it is interactable and active. True when delivered.
  virtual bool Click(Selectable& element) = 0;
  // The selectable a tap at the point would reach, or null (also when something that is
  // not interactable covers the point).
  virtual Selectable* SelectableAt(Vector2 screenPoint) const = 0;
  // True when any shown element that takes taps covers the point.
  virtual bool IsPointerOverUi(Vector2 screenPoint) const = 0;
  // Lets go of every pointer (focus lost, the mouse starting to look around): each pressed
  // element gets its pointer-up, and nothing is clicked.
  virtual void ReleaseAllPointers() = 0;
  // Everything to draw this frame, bottom first.
  virtual std::vector<UiDrawItem> DrawList() const = 0;

  // From top-left window coordinates to screen coordinates.
  static Vector2 FromWindow(float x, float y, int windowHeight) {
    return {x, static_cast<float>(windowHeight) - y};
  }
};

}  // namespace mm::platform
