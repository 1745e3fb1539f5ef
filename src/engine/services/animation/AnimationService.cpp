/*
 * Each update collects the positions of the cameras, then advances the live animators, telling
 * each one whether to pose its bones according to its distance from those cameras.
 */
#include "engine/services/animation/AnimationService.h"

#include <algorithm>

#include "platform/Rendering.h"

namespace mm {

void AnimationService::Add(platform::Animator* a) {
  animators_.Add(a);
}

void AnimationService::Remove(platform::Animator* a) {
  animators_.Remove(a);
}

void AnimationService::Update(float dt) {
  eyes_.clear();
  if (auto* r = engine_.Get<platform::Rendering>())
    for (const platform::Camera* c : r->cameras()) eyes_.push_back(c->transform().position());
  animators_.StepLive([this, dt](platform::Animator& c) { c.Advance(dt, Seen(c)); });
}

bool AnimationService::Seen(const platform::Animator& a) const {
  // Without cameras, as when no rendering service exists, or with a cull distance of zero or less,
  // the animator is posed.
  if (a.cullDistance <= 0 || eyes_.empty()) return true;
  const Vector3 at = a.transform().position();
  const float reach = a.cullDistance * a.cullDistance;
  for (const Vector3& eye : eyes_)
    if ((at - eye).sqrMagnitude() <= reach) return true;
  return false;
}

AnimationService& InstallAnimation(Engine& e) {
  return InstallStepping<platform::Animation, AnimationService, platform::Animator>(e);
}

}  // namespace mm
