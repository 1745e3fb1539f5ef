#pragma once
// The engine's input service. Devices (the desktop's keyboard and mouse, tests) and the
// on-screen controls feed it through platform::InputFeed; the game reads it through
// platform::Input.
// One-frame flags (button presses) and look deltas latch in BeginFrame, so a press made
// between frames, or during a frame, is seen during exactly the next frame.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Engine.h"
#include "platform/Input.h"

namespace mm {

class InputService : public Service, public platform::Input, public platform::InputFeed {
 public:
  float GetAxis(std::string_view name) const override;
  Vector2 lookDelta() const override { return look_; }
  bool GetButton(std::string_view name) const override;
  bool GetButtonDown(std::string_view name) const override;
  // The one frame after a release.
  bool GetButtonUp(std::string_view name) const;

  void SetAxis(std::string_view name, float value) override { SetAxisFeed(nullptr, name, value); }
  void SetAxisFeed(const void* feeder, std::string_view name, float value) override;
  void ClearFeeder(const void* feeder) override;
  void AddLookDelta(Vector2 degrees) override;
  void SetButton(std::string_view name, bool down) override;
  void ReleaseAll() override;

  // Engine: start of each frame; latches presses, releases and the look delta.
  void BeginFrame() override;

 private:
  struct Feed {
    const void* feeder;
    float value;
  };
  struct ButtonState {
    bool held = false;
    bool pressedSince = false;   // pressed since the last frame began
    bool releasedSince = false;  // released since the last frame began
    bool down = false;           // latched for this frame
    bool up = false;
  };
  std::unordered_map<std::string, std::vector<Feed>> axes_;
  std::unordered_map<std::string, ButtonState> buttons_;
  Vector2 lookPending_;
  Vector2 look_;
};

// Adds the input service, reached as platform::Input, platform::InputFeed and InputService.
InputService& InstallInput(Engine& engine);

}  // namespace mm
