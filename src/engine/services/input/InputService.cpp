/*
 * Gathers axis values, button changes and look movement from feeders and holds them for the game
 * to read. Axis values and the held state can be read as soon as they are set, while press and
 * release edges and look deltas wait for BeginFrame, which also clears those of the frame before.
 */
#include "engine/services/input/InputService.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace mm {

float InputService::GetAxis(std::string_view name) const {
  auto it = axes_.find(std::string(name));
  if (it == axes_.end()) return 0;
  float best = 0;
  // Feeders compete rather than add up: 0.3 and -0.8 give -0.8, and on a tie the earlier feeder
  // wins.
  for (const Feed& f : it->second)
    if (std::fabs(f.value) > std::fabs(best)) best = f.value;
  return best;
}

bool InputService::GetButton(std::string_view name) const {
  auto it = buttons_.find(std::string(name));
  return it != buttons_.end() && it->second.held;
}

bool InputService::GetButtonDown(std::string_view name) const {
  auto it = buttons_.find(std::string(name));
  return it != buttons_.end() && it->second.down;
}

bool InputService::GetButtonUp(std::string_view name) const {
  auto it = buttons_.find(std::string(name));
  return it != buttons_.end() && it->second.up;
}

void InputService::SetAxisFeed(const void* feeder, std::string_view name, float value) {
  // Clamp would let NaN through, so it is zeroed first.
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, -1.0f, 1.0f);
  auto& feeds = axes_[std::string(name)];
  for (Feed& f : feeds)
    if (f.feeder == feeder) {
      f.value = value;
      return;
    }
  feeds.push_back({feeder, value});
}

void InputService::ClearFeeder(const void* feeder) {
  for (auto& [name, feeds] : axes_)
    feeds.erase(std::remove_if(feeds.begin(), feeds.end(),
                               [feeder](const Feed& f) { return f.feeder == feeder; }),
                feeds.end());
}

void InputService::AddLookDelta(Vector2 degrees) {
  if (!std::isfinite(degrees.x) || !std::isfinite(degrees.y)) return;
  lookPending_ = lookPending_ + degrees;
}

void InputService::SetButton(std::string_view name, bool down) {
  ButtonState& b = buttons_[std::string(name)];
  // Only a change of state sets an edge, so repeated presses of a held button count once. A press
  // and release between two frames sets both, and the next frame reports down and up together.
  if (down && !b.held) b.pressedSince = true;
  if (!down && b.held) b.releasedSince = true;
  b.held = down;
}

void InputService::ReleaseAll() {
  // The names already exist, so SetButton inserts nothing and the loop's iterators stay valid.
  for (auto& [name, b] : buttons_) SetButton(name, false);
  axes_.clear();
  lookPending_ = {};
}

void InputService::BeginFrame() {
  for (auto& [name, b] : buttons_) {
    b.down = b.pressedSince;
    b.up = b.releasedSince;
    b.pressedSince = b.releasedSince = false;
  }
  look_ = lookPending_;
  lookPending_ = {};
}

InputService& InstallInput(Engine& engine) {
  auto& s = engine.AddService<platform::Input>(std::make_unique<InputService>());
  engine.AlsoProvide<platform::InputFeed>(&s);
  engine.AlsoProvide<InputService>(&s);
  return s;
}

}  // namespace mm
