#pragma once
// Shorthands for building screens in code (scene builders, the advert panel). Each makes a
// child object under `parent` with a RectTransform and the named element.
#include <string>

#include "core/GameObject.h"
#include "platform/Ui.h"

namespace mm::ui {

// A screen canvas on `o` (a root object of a scene, or any object outside other canvases).
platform::Canvas& MakeCanvas(GameObject& o, int sortingOrder = 0);

// A child with a fixed-size rectangle whose pivot sits at `position` from the anchor point.
GameObject& Child(GameObject& parent, std::string name, Vector2 anchor, Vector2 position,
                  Vector2 size, Vector2 pivot = {0.5f, 0.5f});
// A child that fills its parent, less the margins.
GameObject& StretchedChild(GameObject& parent, std::string name, float left = 0, float bottom = 0,
                           float right = 0, float top = 0);

// A coloured panel on `o`.
platform::Image& AddPanel(GameObject& o, Color color);
// A label on `o`.
platform::Text& AddLabel(GameObject& o, std::string text, int fontSize = 24,
                         platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter,
                         Color color = Color::white());
// A button on `o` with a background image and, when `label` is not empty, a centred label
// in a child named "Text".
platform::Button& AddButton(GameObject& o, std::string label, Color background = Color::white(),
                            int fontSize = 24, Color textColor = Color::black());

}  // namespace mm::ui
