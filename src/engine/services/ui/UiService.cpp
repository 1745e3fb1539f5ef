/*
 * Routes pointers to UI elements and lists what to draw, both from the same walk over the shown
 * canvases in draw order, so what lies on top also catches the touch. A pointer stays bound to the
 * selectable it went down on: moves go to that element wherever they lead, and a click follows
 * only when the release lands on it again. Handlers called on the way may hide elements or release
 * pointers, so the pointer table and pressed flags are updated before the calls and checked again
 * after them.
 */
#include "engine/services/ui/UiService.h"

#include <algorithm>
#include <unordered_map>

#include "engine/services/ui/UiLayout.h"

namespace mm::platform {

// The only way into a selectable's press state and pointer hooks, so that nothing but the
// service's routing can press, drag or click an element.
struct SelectableAccess {
  static void SetPressed(Selectable& s, bool pressed) { s.pressed_ = pressed; }
  static void PointerDown(Selectable& s, const PointerEvent& e) { s.OnPointerDown(e); }
  static void Drag(Selectable& s, const PointerEvent& e) { s.OnDrag(e); }
  static void PointerUp(Selectable& s, const PointerEvent& e) { s.OnPointerUp(e); }
  static void Click(Selectable& s) { s.OnClick(); }
};

}  // namespace mm::platform

namespace mm {

using Access = platform::SelectableAccess;
using platform::Canvas;
using platform::Graphic;
using platform::Selectable;
using platform::UiRect;

namespace {

// Root canvases that are shown, bottom first: by sorting order, then creation order.
std::vector<Canvas*> RootCanvases(const Engine& e) {
  std::vector<Canvas*> out;
  for (Canvas* c : e.FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && IsRootCanvas(c->gameObject())) out.push_back(c);
  // Stable, so canvases with an equal sorting order keep the sequence in which they were found.
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

// Visits every shown object under the canvases in draw order with its layout.
template <class F>
void Walk(GameObject& o, const UiLayout& parent, F& f) {
  // Leaving here skips the whole subtree, so children of an inactive object are neither drawn nor
  // hit.
  if (!o.activeInHierarchy()) return;
  UiLayout l = LayoutIn(o, parent);
  f(o, l);
  for (Transform* c : o.transform().children()) Walk(c->gameObject(), l, f);
}

template <class F>
void WalkAll(const Engine& e, F&& f) {
  for (Canvas* c : RootCanvases(e)) {
    GameObject& o = c->gameObject();
    Walk(o, ScreenLayout(e, c), f);
  }
}

// Whether the object catches pointers, and the rectangle it catches them in.
bool CatchesPointer(const GameObject& o) {
  for (auto& comp : o.components()) {
    Component* c = comp.get();
    if (!c->isActiveAndEnabled()) continue;
    // A graphic that is no raycast target does not settle the matter: a selectable later in the
    // list still makes the object catch the pointer.
    if (auto* g = dynamic_cast<Graphic*>(c); g && g->raycastTarget) return true;
    if (dynamic_cast<Selectable*>(c)) return true;
  }
  return false;
}

// Climbs from the object that was hit, so a touch on a button's label finds the button. The root
// canvas is the last object looked at.
Selectable* SelectableOf(GameObject* o) {
  for (; o; o = o->parentObject()) {
    for (Selectable* s : o->GetComponents<Selectable>())
      if (s->isActiveAndEnabled()) return s;
    if (IsRootCanvas(*o)) break;
  }
  return nullptr;
}

}  // namespace

UiService::UiService(Engine& engine, int width, int height)
    : engine_(engine), width_(width > 0 ? width : 1280), height_(height > 0 ? height : 720) {}

void UiService::SetScreenSize(int width, int height) {
  if (width > 0) width_ = width;
  if (height > 0) height_ = height;
}

UiService::Hit UiService::HitAt(Vector2 p) const {
  Hit hit;
  WalkAll(engine_, [&](GameObject& o, const UiLayout& l) {
    if (l.rect.Contains(p) && CatchesPointer(o)) hit.object = &o;  // later ones lie on top
  });
  if (hit.object) hit.selectable = SelectableOf(hit.object);
  return hit;
}

Selectable* UiService::SelectableAt(Vector2 p) const {
  Selectable* s = HitAt(p).selectable;
  return s && s->IsInteractable() ? s : nullptr;
}

bool UiService::IsPointerOverUi(Vector2 p) const {
  return HitAt(p).object != nullptr;
}

// The delta is measured from `ptr.last`, so callers must build the event before they store the new
// point. The rectangle is laid out afresh each time, because the element may have moved since the
// press.
platform::PointerEvent UiService::MakeEvent(int id, const Pointer& ptr, Selectable& s,
                                            Vector2 pos) const {
  platform::PointerEvent e;
  e.pointerId = id;
  e.position = pos;
  e.delta = pos - ptr.last;
  e.pressPosition = ptr.pressPosition;
  UiLayout l = LayoutOf(s.gameObject());
  e.rect = l.rect;
  e.scale = (l.sx + l.sy) * 0.5f;
  return e;
}

void UiService::PointerDown(int id, Vector2 p) {
  // Going down again under the same id ends the old press first, or its element would stay pressed
  // with no pointer left to release it.
  if (pointers_.count(id)) PointerUp(id, pointers_[id].last);  // a lost release
  Pointer ptr;
  ptr.pressPosition = ptr.last = p;
  Selectable* s = SelectableAt(p);
  ptr.pressed = s;
  // Stored before the handler runs, so a handler that releases all pointers finds this one too. It
  // is stored even with no element under it, and such a pointer presses nothing until it goes down
  // again.
  pointers_[id] = ptr;
  if (!s) return;
  Access::SetPressed(*s, true);
  Access::PointerDown(*s, MakeEvent(id, ptr, *s, p));
}

void UiService::PointerMove(int id, Vector2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Pointer& ptr = it->second;
  Selectable* s = ptr.pressed.get();
  // An element hidden or made non-interactable during the press gets no drags, but the pointer's
  // position is still followed.
  if (s && s->isPressed() && s->IsInteractable()) {
    platform::PointerEvent e = MakeEvent(id, ptr, *s, p);
    // Must come before the handler, which may release all pointers and erase the entry that `ptr`
    // refers to.
    ptr.last = p;
    Access::Drag(*s, e);
  } else {
    ptr.last = p;
  }
}

void UiService::PointerUp(int id, Vector2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // A release at a new point sends one last drag, so a slider ends where the pointer left it.
  if (p.x != it->second.last.x || p.y != it->second.last.y) PointerMove(id, p);
  it = pointers_.find(id);
  if (it == pointers_.end()) return;  // a drag handler let go of every pointer
  // Copied and erased before any further handler runs, so none of them can come upon this pointer
  // and release it twice.
  Pointer ptr = it->second;
  pointers_.erase(it);
  Selectable* s = ptr.pressed.get();
  if (!s || !s->isPressed()) return;  // hidden meanwhile: the press was already let go
  Access::SetPressed(*s, false);
  platform::PointerEvent e = MakeEvent(id, ptr, *s, p);
  Ref<Selectable> keep(s);
  Access::PointerUp(*s, e);
  // `keep` is tested first because the handler above may have destroyed the element. Releasing
  // elsewhere cancels the click, while dragging off and back on still clicks.
  if (keep && s->IsInteractable() && HitAt(p).selectable == s) Access::Click(*s);
}

bool UiService::Tap(Vector2 p) {
  // An id set aside for taps, so a tap does not end a press held under another id.
  constexpr int kTapPointer = -1000;
  Selectable* s = SelectableAt(p);
  if (!s) return false;
  PointerDown(kTapPointer, p);
  PointerUp(kTapPointer, p);
  // Says that an interactable element was under the point, not that its click went through.
  return true;
}

// Goes straight to the click, with no press, release or hit test, so an element covered by another
// is clicked as well.
bool UiService::Click(Selectable& element) {
  if (!element.IsInteractable()) return false;
  Access::Click(element);
  return true;
}

void UiService::ReleaseAllPointers() {
  // A copy is walked, since the handlers may change the table during the loop. Elements get their
  // release but no click.
  auto ids = pointers_;
  for (auto& [id, ptr] : ids) {
    pointers_.erase(id);
    if (Selectable* s = ptr.pressed.get(); s && s->isPressed()) {
      Access::SetPressed(*s, false);
      Access::PointerUp(*s, MakeEvent(id, ptr, *s, ptr.last));
    }
  }
}

// Tints are gathered during the walk and applied after it, because a selectable may tint a graphic
// that was listed before it or comes later. A channel of 0.5 under a tint of 0.8 is drawn at 0.4.
std::vector<platform::UiDrawItem> UiService::DrawList() const {
  std::vector<platform::UiDrawItem> items;
  std::unordered_map<const Graphic*, Color> tints;
  const Canvas* canvas = nullptr;
  for (Canvas* c : RootCanvases(engine_)) {
    canvas = c;
    auto visit = [&](GameObject& o, const UiLayout& l) {
      for (auto& comp : o.components()) {
        Component* k = comp.get();
        if (!k->isActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(k)) items.push_back({g, l.rect, g->color, canvas});
        if (auto* s = dynamic_cast<Selectable*>(k))
          if (Graphic* t = s->targetGraphic.get()) tints[t] = s->tint();
      }
    };
    Walk(c->gameObject(), ScreenLayout(engine_, c), visit);
  }
  for (auto& it : items)
    if (auto t = tints.find(it.graphic); t != tints.end())
      it.color = Color(it.color.r * t->second.r, it.color.g * t->second.g, it.color.b * t->second.b,
                       it.color.a * t->second.a);
  return items;
}

UiService& InstallUi(Engine& engine, int width, int height) {
  auto& s = engine.AddService<platform::Ui>(std::make_unique<UiService>(engine, width, height));
  // Registers the same object under its own type as well, so it can be asked for either as the
  // interface or as UiService.
  engine.AlsoProvide<UiService>(&s);
  return s;
}

}  // namespace mm
