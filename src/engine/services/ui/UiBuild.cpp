/*
 * Small builders for putting screens together in code: a canvas, placed child objects, panels,
 * labels and buttons. The child builders create an object through the parent's engine, put it on
 * the UI layer and give it a RectTransform. The Add builders attach an element to an object that
 * already exists, and each hands back a reference so that the caller can go on adjusting it.
 */
#include "engine/services/ui/UiBuild.h"

#include "core/Engine.h"

namespace mm::ui {

using namespace platform;

Canvas& MakeCanvas(GameObject& o, int sortingOrder) {
  auto& c = o.AddComponent<Canvas>();
  c.sortingOrder = sortingOrder;
  // The game's screens are laid out at 16:9; on a squarer or a wider window they keep
  // every element in view and apart rather than overlapping.
  c.expand = true;
  return c;
}

GameObject& Child(GameObject& parent, std::string name, Vector2 anchor, Vector2 position,
                  Vector2 size, Vector2 pivot) {
  GameObject& o = parent.engine().CreateObject(std::move(name), &parent.transform());
  o.layer = Layers::UI;
  o.AddComponent<RectTransform>().SetAnchored(anchor, position, size, pivot);
  return o;
}

GameObject& StretchedChild(GameObject& parent, std::string name, float left, float bottom,
                           float right, float top) {
  GameObject& o = parent.engine().CreateObject(std::move(name), &parent.transform());
  o.layer = Layers::UI;
  o.AddComponent<RectTransform>().SetStretch(left, bottom, right, top);
  return o;
}

Image& AddPanel(GameObject& o, Color color) {
  auto& img = o.AddComponent<Image>();
  img.color = color;
  return img;
}

Text& AddLabel(GameObject& o, std::string text, int fontSize, TextAnchor alignment, Color color) {
  auto& t = o.AddComponent<Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.alignment = alignment;
  t.color = color;
  return t;
}

Button& AddButton(GameObject& o, std::string label, Color background, int fontSize,
                  Color textColor) {
  auto& img = AddPanel(o, background);
  auto& b = o.AddComponent<Button>();
  // The panel has to exist first, because the button keeps a link to it and the draw list
  // multiplies that graphic's colour by the button's state tint.
  b.targetGraphic = &img;
  if (!label.empty())
    AddLabel(StretchedChild(o, "Text"), std::move(label), fontSize, TextAnchor::MiddleCenter,
             textColor);
  return b;
}

}  // namespace mm::ui
