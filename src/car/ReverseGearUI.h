#pragma once
// The rear-view button: shows and hides the rear-view camera and the picture of its image.
// Nothing in the car changes.
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Ref.h"
#include "platform/Ui.h"

namespace mm {

class ReverseGearUI : public Component {
 public:
  Ref<GameObject> reverseCamera;        // optional
  Ref<GameObject> reverseTexture;       // optional
  Ref<platform::Button> reverseButton;  // optional

  // Flips the rear view and sets both objects to it; the first press shows it.
  void ToggleReverseMode();

  bool reverseActive() const { return reverseActive_; }

 protected:
  // Engine, once when the component is live: binds the button. The two objects are left as
  // the scene has them (hidden, as the first press shows them).
  void OnCreate() override;

 private:
  bool reverseActive_ = false;
};

}  // namespace mm
