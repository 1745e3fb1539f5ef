/*
 * Turns two yes-or-no tests, on the movement axes and on the car, into one level that is shown on
 * the bar as a fraction of its maximum. Walker and car are looked up once, at creation, and a
 * missing one just makes its test false. The level never rises in Update; filling it takes
 * RestoreStamina or an outside write.
 */
#include "player/PlayerStaminaSystems.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "platform/Input.h"

namespace mm {

void PlayerStaminaSystems::OnCreate() {
  staminaLevel = maxStamina;
  playerController = engine().FindFirstObjectOfType<platform::FirstPersonWalker>();
  carController = engine().FindFirstObjectOfType<platform::VehicleController>();
}

void PlayerStaminaSystems::Update() {
  bool walking = false;
  if (playerController) {
    // The movement axes, whatever feeds them; not the walker's own stick.
    auto* input = engine().Get<platform::Input>();
    float h = input ? input->GetAxis(platform::Axes::Horizontal) : 0;
    float v = input ? input->GetAxis(platform::Axes::Vertical) : 0;
    walking = IsWalking(h, v);
  }
  bool driving = false;
  if (auto* car = carController.get()) driving = IsDriving(car->isGrounded(), car->speed());
  // Walking and driving at once still cost a single drain: at 10 per second, a 0.02 s frame takes
  // 0.2.
  if (walking || driving)
    staminaLevel =
        std::clamp(staminaLevel - staminaDecreaseRate * engine().deltaTime(), 0.0f, maxStamina);
  if (auto* bar = staminaBar.get()) bar->fillAmount = staminaLevel / maxStamina;
}

bool PlayerStaminaSystems::IsWalking(float horizontal, float vertical) {
  return std::abs(horizontal) > 0.1f || std::abs(vertical) > 0.1f;
}

bool PlayerStaminaSystems::IsDriving(bool onGround, float speedKmh) {
  return onGround && speedKmh > 0.1f;
}

void PlayerStaminaSystems::RestoreStamina() {
  staminaLevel = maxStamina;
}

}  // namespace mm
