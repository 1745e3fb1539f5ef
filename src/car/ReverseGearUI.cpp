/*
 * Holds the rear view's on/off state in one flag; each press flips it and applies it to whichever
 * of the two objects are set.
 */
#include "car/ReverseGearUI.h"

namespace mm {

void ReverseGearUI::OnCreate() {
  if (!reverseButton) return;
  Ref<ReverseGearUI> self(this);
  reverseButton->onClick.AddListener([self] {
    if (self) self->ToggleReverseMode();
  });
}

void ReverseGearUI::ToggleReverseMode() {
  reverseActive_ = !reverseActive_;
  if (reverseCamera) reverseCamera->SetActive(reverseActive_);
  if (reverseTexture) reverseTexture->SetActive(reverseActive_);
}

}  // namespace mm
