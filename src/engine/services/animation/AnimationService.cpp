#include "engine/services/animation/AnimationService.h"

#include <algorithm>

namespace mm {

void AnimationService::Add(platform::Animator* a) {
  animators_.Add(a);
}

void AnimationService::Remove(platform::Animator* a) {
  animators_.Remove(a);
}

void AnimationService::Update(float dt) {
  animators_.StepLive([dt](platform::Animator& c) { c.Advance(dt); });
}

AnimationService& InstallAnimation(Engine& e) {
  return InstallStepping<platform::Animation, AnimationService, platform::Animator>(e);
}

}  // namespace mm
