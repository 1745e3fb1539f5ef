/*
 * Steps the tweens of enabled animations and hands delayed calls to the engine. Those run on real
 * time, so slowed game time holds back tweens but not the calls. Cancel takes the id DelayedCall
 * returned.
 */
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
  animations_.Add(a);
}

void TweenService::Remove(platform::TweenAnimation* a) {
  animations_.Remove(a);
}

void TweenService::Update(float dt) {
  // A tween's handler may enable or disable animations: StepLive walks a copy.
  animations_.StepLive([dt](platform::TweenAnimation& a) {
    // An animation can be enabled before it has a tween.
    if (platform::Tween* t = a.tween()) t->Advance(dt);
  });
}

TweenService& InstallTween(Engine& e) {
  return InstallStepping<platform::Tweens, TweenService, platform::TweenAnimation>(e);
}

}  // namespace mm
