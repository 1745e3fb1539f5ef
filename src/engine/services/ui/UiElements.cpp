// The UI element components: layout, state and how each reacts to pointers.
#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "engine/services/ui/UiLayout.h"
#include "platform/Input.h"
#include "platform/Ui.h"

namespace mm {

using platform::Canvas;
using platform::RectTransform;
using platform::UiRect;

namespace {
// Screen pixels per reference pixel. Without `expand` the two axis ratios are blended in log
// space, so a match of 0 follows the width and 1 the height. A 2560 x 720 window against 1280 x
// 720 has ratios 2 and 1: a match of 0.5 gives about 1.41, while `expand` takes the smaller, 1.
float CanvasScale(const Canvas* c, float w, float h) {
  float rw = 1280, rh = 720, m = 0.5f;
  if (c) {
    if (c->referenceResolution.x > 0) rw = c->referenceResolution.x;
    if (c->referenceResolution.y > 0) rh = c->referenceResolution.y;
    m = std::clamp(c->matchWidthOrHeight, 0.0f, 1.0f);
  }
  // A window without area would put zero or less into the logarithms below; 1 keeps the scale
  // finite.
  if (w <= 0 || h <= 0) return 1;
  if (c && c->expand) return std::min(w / rw, h / rh);
  return std::exp(std::log(w / rw) * (1 - m) + std::log(h / rh) * m);
}
}  // namespace

UiLayout ScreenLayout(const Engine& engine, const Canvas* canvas) {
  float w = 1280, h = 720;
  if (auto* ui = engine.Get<platform::Ui>()) {
    w = static_cast<float>(ui->screenWidth());
    h = static_cast<float>(ui->screenHeight());
  }
  float s = CanvasScale(canvas, w, h);
  return {{0, 0, w, h}, s, s};
}

bool IsRootCanvas(const GameObject& o) {
  if (!o.GetComponent<Canvas>()) return false;
  // A canvas nested in another is laid out like an ordinary element, so every ancestor is checked,
  // not just the parent.
  for (const GameObject* p = o.parentObject(); p; p = p->parentObject())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

// The anchors pick a span of the parent's rectangle, sizeDelta is added to it and the pivot is
// placed from it. With a parent 1280 wide at scale 1, both anchors and the pivot at 0.5, sizeDelta
// 100 and local scale 2, the pivot lies at 640, the width becomes 200 and the left edge 540.
UiLayout LayoutIn(const GameObject& o, const UiLayout& parent) {
  if (IsRootCanvas(o)) return ScreenLayout(o.engine(), o.GetComponent<Canvas>());
  const RectTransform* rt = o.GetComponent<RectTransform>();
  if (!rt) return parent;
  const UiRect& P = parent.rect;
  Vector3 ls = o.transform().localScale();
  UiLayout out;
  out.sx = parent.sx * ls.x;
  out.sy = parent.sy * ls.y;
  float ax0 = P.x + P.width * rt->anchorMin.x, ax1 = P.x + P.width * rt->anchorMax.x;
  float ay0 = P.y + P.height * rt->anchorMin.y, ay1 = P.y + P.height * rt->anchorMax.y;
  // Size and offset in the parent's scale; the element's own scale applies about its pivot.
  float w = (ax1 - ax0) + rt->sizeDelta.x * parent.sx;
  float h = (ay1 - ay0) + rt->sizeDelta.y * parent.sy;
  float px = ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x * parent.sx;
  float py = ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y * parent.sy;
  // Applied only after the pivot point is fixed, so scaling an element grows it around its pivot
  // without moving that point.
  w *= ls.x;
  h *= ls.y;
  out.rect = {px - w * rt->pivot.x, py - h * rt->pivot.y, w, h};
  return out;
}

// Climbs to the root canvas, or to an object without a parent, which is laid out against the plain
// screen, and then applies one LayoutIn per level on the way down. The cost grows with depth, so a
// walk over a tree passes layouts down through LayoutIn instead.
UiLayout LayoutOf(const GameObject& o) {
  if (IsRootCanvas(o)) return ScreenLayout(o.engine(), o.GetComponent<Canvas>());
  const GameObject* p = o.parentObject();
  UiLayout parent = p ? LayoutOf(*p) : ScreenLayout(o.engine(), nullptr);
  return LayoutIn(o, parent);
}

}  // namespace mm

namespace mm::platform {

float Canvas::scaleFactor() const {
  return ScreenLayout(engine(), this).sx;
}

UiRect Canvas::screenRect() const {
  return ScreenLayout(engine(), this).rect;
}

void RectTransform::SetStretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  // With the anchors on the parent's corners, sizeDelta is added to the parent's size, so margins
  // go in negated. Left 10 and right 30 in a parent 200 wide give a width of 160 and a centre
  // shifted by -10, which spans 10 to 170.
  sizeDelta = {-(left + right), -(bottom + top)};
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

void RectTransform::SetAnchored(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivotAt) {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotAt;
}

UiRect RectTransform::rect() const {
  return LayoutOf(gameObject()).rect;
}

Color Selectable::tint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

// Ends a press when the element is disabled under the pointer. The flag is cleared first, so the
// service's later PointerUp sees no press and sends neither a second release nor a click.
void Selectable::OnDisable() {
  if (!pressed_) return;
  pressed_ = false;
  OnRelease();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  // Stored before the listeners run, so they read the new state, and a listener that sets the same
  // state again returns at once.
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (Graphic* g = graphic.get()) g->SetEnabled(on);
}

// Brings the graphic back in line with the stored state, since it may have been assigned or
// switched after the last change.
void Toggle::OnEnable() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also works with the ends swapped, as both differences are then negative: from 10 to 0, a value
  // of 7 gives -3 / -10 = 0.3.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
  float before = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping and rounding, so a drag that lands on the same whole number again
  // notifies nobody.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  // A NaN would come through clamp unchanged and stay stored. Infinities are ignored too rather
  // than taken to an end.
  if (!std::isfinite(v)) return;
  // std::clamp needs its bounds in order, while minValue may be the larger of the two.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  value_ = v;
  RefreshVisuals();
}

void Slider::RefreshVisuals() {
  float t = normalizedValue();
  bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  if (Image* f = fillImage.get()) {
    f->fillAmount = t;
    if (f->type == Image::Type::Filled) {
      f->fillMethod = vertical ? Image::FillMethod::Vertical : Image::FillMethod::Horizontal;
      f->fillOrigin = reversed ? 1 : 0;
    }
  }
  if (RectTransform* h = handle.get()) {
    // Both anchors move to the same place, so the handle travels along the track and keeps its
    // size on that axis.
    float at = reversed ? 1 - t : t;
    if (vertical) {
      h->anchorMin.y = h->anchorMax.y = at;
    } else {
      h->anchorMin.x = h->anchorMax.x = at;
    }
  }
}

// Turns the pointer's place in the slider's rectangle into a share of the range. With x 100, width
// 200 and the pointer at 250 the share is 0.75, so a range of 0 to 10 gives 7.5, or 2.5 from right
// to left. A rectangle without extent gives 0.
void Slider::SetFromPointer(const PointerEvent& e) {
  const UiRect& r = e.rect;
  float t = 0;
  switch (direction) {
    case Direction::LeftToRight:
      t = r.width > 0 ? (e.position.x - r.x) / r.width : 0;
      break;
    case Direction::RightToLeft:
      t = r.width > 0 ? 1 - (e.position.x - r.x) / r.width : 0;
      break;
    case Direction::BottomToTop:
      t = r.height > 0 ? (e.position.y - r.y) / r.height : 0;
      break;
    case Direction::TopToBottom:
      t = r.height > 0 ? 1 - (e.position.y - r.y) / r.height : 0;
      break;
  }
  t = std::clamp(t, 0.0f, 1.0f);
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  SetFromPointer(e);
}
void Slider::OnDrag(const PointerEvent& e) {
  SetFromPointer(e);
}

// True during the whole frame after the click, and only then. A click in frame 10 is seen in frame
// 11 by all readers, whatever their order of updating.
bool TouchButton::IsClicked() const {
  return engine().time().frameCount == clickFrame_ + 1;
}

void TouchButton::OnClick() {
  clickFrame_ = engine().time().frameCount;
}

void TouchStick::Feed(Vector2 v) {
  value_ = v;
  if (auto* in = engine().Get<InputFeed>()) {
    // A centred stick withdraws its feed instead of feeding zeros, so it holds no axis while at
    // rest.
    if (v == Vector2{}) {
      in->ClearFeeder(this);
    } else {
      in->SetAxisFeed(this, horizontalAxis, v.x);
      in->SetAxisFeed(this, verticalAxis, v.y);
    }
  }
  // In reference pixels, as the layout multiplies by the canvas scale itself.
  if (RectTransform* k = knob.get()) k->anchoredPosition = v * radius;
}

void TouchStick::OnPointerDown(const PointerEvent& e) {
  origin_ = centreOnTouch ? e.position : e.rect.center();
  // Handled as a first drag, so a press away from a fixed centre deflects the stick at once; with
  // centreOnTouch the first vector is zero.
  OnDrag(e);
}

void TouchStick::OnDrag(const PointerEvent& e) {
  float reach = radius * e.scale;
  // Written as a negation so that a NaN is turned away along with zero and negative reaches.
  if (!(reach > 0)) return;
  Vector2 v = (e.position - origin_) * (1 / reach);
  float m = v.magnitude();
  // Shortened along its own direction, so diagonals are limited to the circle. With radius 50 at
  // scale 2 the reach is 100, and a touch 150 to the right gives 1.5, cut to 1.
  if (m > 1) v = v * (1 / m);
  Feed(v);
}

void TouchStick::OnPointerUp(const PointerEvent&) {
  Feed({});
}
// Reached when the stick is disabled while held; without it the axes would go on being fed the
// last direction.
void TouchStick::OnRelease() {
  Feed({});
}

void LookPad::OnDrag(const PointerEvent& e) {
  if (!(e.scale > 0)) return;
  // Divided by the scale so that a drag counts in reference pixels: 20 screen pixels at scale 2
  // count as 10.
  Vector2 d = e.delta * (sensitivity / e.scale);
  if (invertY) d.y = -d.y;
  if (auto* in = engine().Get<InputFeed>()) in->AddLookDelta(d);
}

}  // namespace mm::platform
