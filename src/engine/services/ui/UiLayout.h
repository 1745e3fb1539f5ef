#pragma once
// Rectangle layout shared by the UI elements and the UI service.
#include "core/GameObject.h"
#include "platform/Ui.h"

namespace mm {

struct UiLayout {
  platform::UiRect rect;
  float sx = 1, sy = 1;  // screen pixels per reference pixel along x and y
};

// The window rectangle and the scale for the screen size the engine's UI service has
// (1280 x 720 without one) and a canvas's reference settings.
UiLayout ScreenLayout(const Engine& engine, const platform::Canvas* canvas);
// The object's layout: a root canvas covers the screen, a RectTransform lays itself out in
// its parent's layout, anything else takes its parent's.
UiLayout LayoutOf(const GameObject& o);
// One step down: `o`'s layout inside its parent's layout `parent`.
UiLayout LayoutIn(const GameObject& o, const UiLayout& parent);
// True when the object carries a Canvas and no parent of it does.
bool IsRootCanvas(const GameObject& o);

}  // namespace mm
