#pragma once
#include <memory>
#include <vector>

#include "core/Engine.h"
#include "engine/services/ComponentList.h"
#include "platform/Tween.h"

namespace mm {

// Steps every enabled tween animation once a frame with scaled time, after the components'
// Update; delayed calls go to the engine's real-time calls.
class TweenService final : public Service, public platform::Tweens {
 public:
  explicit TweenService(Engine& e) : engine_(e) {}

  int DelayedCall(float seconds, std::function<void()> fn, const Object* owner) override;
  void Cancel(int id) override;
  void Add(platform::TweenAnimation* a) override;
  void Remove(platform::TweenAnimation* a) override;

  // Engine: each frame after the components' Update.
  void Update(float dt) override;

  size_t activeCount() const { return animations_.size(); }

 private:
  Engine& engine_;
  ComponentList<platform::TweenAnimation> animations_;
};

// Adds the tween service to an engine (once; a second call returns the first). Components
// already enabled join it.
TweenService& InstallTween(Engine& e);

}  // namespace mm
