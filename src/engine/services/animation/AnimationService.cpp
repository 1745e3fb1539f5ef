#include "engine/services/animation/AnimationService.h"

#include <algorithm>

namespace mm {

void AnimationService::Add(platform::Animator* a) {
  if (!a) return;
  for (auto& r : animators_)
    if (r.get() == a) return;
  animators_.emplace_back(a);
}

void AnimationService::Remove(platform::Animator* a) {
  std::erase_if(animators_, [a](const Ref<platform::Animator>& r) { return !r || r.get() == a; });
}

void AnimationService::Update(float dt) {
  auto list = animators_;
  for (auto& r : list) {
    platform::Animator* a = r.get();
    if (a && a->isActiveAndEnabled()) a->Advance(dt);
  }
  std::erase_if(animators_, [](const Ref<platform::Animator>& r) { return !r; });
}

AnimationService& InstallAnimation(Engine& e) {
  if (auto* s = dynamic_cast<AnimationService*>(e.Get<platform::Animation>())) return *s;
  auto& s = e.AddService<platform::Animation>(std::make_unique<AnimationService>(e));
  // Components enabled before the service existed join now.
  for (auto* c : e.FindObjectsOfType<platform::Animator>())
    if (c->isActiveAndEnabled()) s.Add(c);
  return s;
}

}  // namespace mm
