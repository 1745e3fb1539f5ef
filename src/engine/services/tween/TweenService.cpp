#include "engine/services/tween/TweenService.h"

#include <algorithm>

namespace mm {

int TweenService::DelayedCall(float seconds, std::function<void()> fn, const Object* owner) {
  return engine_.CallAfterRealtime(seconds, std::move(fn), owner);
}

void TweenService::Cancel(int id) {
  engine_.CancelRealtimeCall(id);
}

void TweenService::Add(platform::TweenAnimation* a) {
  if (!a) return;
  for (auto& r : animations_)
    if (r.get() == a) return;
  animations_.emplace_back(a);
}

void TweenService::Remove(platform::TweenAnimation* a) {
  std::erase_if(animations_,
                [a](const Ref<platform::TweenAnimation>& r) { return !r || r.get() == a; });
}

void TweenService::Update(float dt) {
  // A tween's handler may enable or disable animations: walk a copy.
  auto list = animations_;
  for (auto& r : list) {
    platform::TweenAnimation* a = r.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    if (platform::Tween* t = a->tween()) t->Advance(dt);
  }
  std::erase_if(animations_, [](const Ref<platform::TweenAnimation>& r) { return !r; });
}

TweenService& InstallTween(Engine& e) {
  if (auto* s = dynamic_cast<TweenService*>(e.Get<platform::Tweens>())) return *s;
  auto& s = e.AddService<platform::Tweens>(std::make_unique<TweenService>(e));
  // Components enabled before the service existed join now.
  for (auto* c : e.FindObjectsOfType<platform::TweenAnimation>())
    if (c->isActiveAndEnabled()) s.Add(c);
  return s;
}

}  // namespace mm
