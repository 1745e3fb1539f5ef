#pragma once
#include <vector>

#include "core/Engine.h"
#include "engine/services/ComponentList.h"
#include "platform/Animation.h"

namespace mm {

// Steps every enabled animator once a frame with scaled time, after the components' Update;
// animators far from every camera advance without posing their bones.
class AnimationService final : public Service, public platform::Animation {
 public:
  explicit AnimationService(Engine& e) : engine_(e) {}

  void Add(platform::Animator* a) override;
  void Remove(platform::Animator* a) override;

  // Engine: each frame after the components' Update.
  void Update(float dt) override;

  size_t activeCount() const { return animators_.size(); }

 private:
  // Whether an animator is near enough to some camera to pose its bones.
  bool Seen(const platform::Animator& a) const;

  Engine& engine_;
  ComponentList<platform::Animator> animators_;
  std::vector<Vector3> eyes_;  // this frame's camera positions
};

// Adds the animation service to an engine (once; a second call returns the first). Components
// already enabled join it.
AnimationService& InstallAnimation(Engine& e);

}  // namespace mm
