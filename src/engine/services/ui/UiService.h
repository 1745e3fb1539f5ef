#pragma once
// The engine's UI service: screen size, pointer routing and the draw list.
// Taps reach the top-most shown element under the point: canvases by sorting order, and
// within a canvas later elements in depth-first order (children over parents, later
// siblings over earlier ones). An element takes the tap when it carries a graphic that is
// a raycast target or a selectable; the tap goes to the selectable on it or on its nearest
// parent, and is swallowed when that one is missing or not interactable.
#include <map>
#include <vector>

#include "core/Engine.h"
#include "platform/Ui.h"

namespace mm {

class UiService : public Service, public platform::Ui {
 public:
  explicit UiService(Engine& engine, int width = 1280, int height = 720);

  void SetScreenSize(int width, int height) override;
  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }
  void PointerDown(int pointerId, Vector2 screenPoint) override;
  void PointerMove(int pointerId, Vector2 screenPoint) override;
  void PointerUp(int pointerId, Vector2 screenPoint) override;
  bool Tap(Vector2 screenPoint) override;
  bool Click(platform::Selectable& element) override;
  platform::Selectable* SelectableAt(Vector2 screenPoint) const override;
  bool IsPointerOverUi(Vector2 screenPoint) const override;
  std::vector<platform::UiDrawItem> DrawList() const override;

  void ReleaseAllPointers() override;

 private:
  struct Hit {
    GameObject* object = nullptr;
    platform::Selectable* selectable = nullptr;
  };
  struct Pointer {
    Ref<platform::Selectable> pressed;
    Vector2 pressPosition;
    Vector2 last;
  };
  Hit HitAt(Vector2 p) const;
  platform::PointerEvent MakeEvent(int id, const Pointer& ptr, platform::Selectable& s,
                                   Vector2 pos) const;

  Engine& engine_;
  int width_, height_;
  std::map<int, Pointer> pointers_;
};

// Adds the UI service with the window size.
UiService& InstallUi(Engine& engine, int width = 1280, int height = 720);

}  // namespace mm
