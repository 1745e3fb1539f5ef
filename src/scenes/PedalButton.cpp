#include "scenes/PedalButton.h"

#include "core/Engine.h"
#include "platform/Input.h"

namespace mm {

void PedalButton::Feed(bool held) {
  auto* in = engine().Get<platform::InputFeed>();
  if (!in) return;
  if (held)
    in->SetAxisFeed(this, axis, value);
  else
    in->ClearFeeder(this);
}

void PedalButton::OnPointerDown(const platform::PointerEvent&) {
  Feed(true);
}

void PedalButton::OnPointerUp(const platform::PointerEvent&) {
  Feed(false);
}

void PedalButton::OnRelease() {
  Feed(false);
}

void PedalButton::OnDestroy() {
  // A pedal held while its scene goes must not leave the car accelerating.
  Feed(false);
}

}  // namespace mm
