/*
 * Moves a value between two vectors over time and writes it to a transform or a graphic's alpha.
 * Advance steps a position between 0 and 1 and applies the eased value; reaching the end in the
 * playing direction calls Finish, which runs onComplete or onRewind. TweenAnimation owns one
 * tween, lends it its game object as the fallback target, and is on the service's list while
 * enabled.
 */
#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace mm::platform {

// The animation's way to name itself the owner of its tween, which nothing else may change.
struct TweenAccess {
  static void SetOwner(Tween& t, GameObject& owner) { t.owner_ = Ref<GameObject>(&owner); }
};

float EaseValue(Ease e, float t) {
  t = Clamp01(t);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // The halves meet at 0.5: an input of 0.25 gives 0.125 and 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 1 - t;
      return 1 - 4 * u * u * u;
    }
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return 0.5f * (1 - std::cos(t * kPi));
  }
  return t;
}

Vector3 Tween::currentValue() const {
  return Vector3::LerpUnclamped(settings.from, settings.to, EaseValue(settings.ease, position_));
}

// The target from the settings comes first, then the owner. With neither, Apply writes nothing but
// the tween still runs and finishes.
Transform* Tween::targetTransform() const {
  if (GameObject* g = settings.target.get()) return &g->transform();
  if (GameObject* g = owner_.get()) return &g->transform();
  return nullptr;
}

void Tween::Apply() const {
  Transform* t = targetTransform();
  if (!t) return;
  Vector3 v = currentValue();
  switch (settings.property) {
    case TweenProperty::LocalPosition:
      t->SetLocalPosition(v);
      break;
    case TweenProperty::LocalRotation:
      t->SetLocalEulerAngles(v);
      break;
    case TweenProperty::LocalScale:
      t->SetLocalScale(v);
      break;
    case TweenProperty::GraphicAlpha:
      if (auto* g = t->gameObject().GetComponent<Graphic>()) g->color.a = Clamp01(v.x);
      break;
  }
}

void Tween::Restart() {
  position_ = 0;
  delay_ = std::max(0.0f, settings.startDelay);
  backwards_ = false;
  playing_ = true;
  // Applied before the delay runs, so the starting value shows while the tween waits.
  Apply();
  // Without delay or duration the tween ends inside this call, and its handler runs before Restart
  // returns.
  if (delay_ <= 0 && settings.duration <= 0) Advance(0);
}

void Tween::PlayBackwards() {
  backwards_ = true;
  delay_ = 0;
  // Starts from the current position; a tween already at 0 does not play and onRewind is not
  // called.
  playing_ = position_ > 0;
  if (playing_ && settings.duration <= 0) Advance(0);
}

void Tween::PlayForward() {
  backwards_ = false;
  delay_ = 0;
  playing_ = position_ < 1;
  if (playing_ && settings.duration <= 0) Advance(0);
}

// Only moves the position: playing or stopped stays as it was, and no handler runs, even at an
// end.
void Tween::Goto(float position) {
  position_ = Clamp01(position);
  Apply();
}

void Tween::Advance(float dt) {
  if (!playing_ || dt < 0) return;
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > 1e-6f) return;
    // With 0.01 s of delay left and a dt of 0.016 s, delay_ falls to -0.006 and the tween moves by
    // 0.006 s.
    dt = -delay_;  // the rest of this frame moves the tween
    delay_ = 0;
  }
  float step = settings.duration > 0 ? dt / settings.duration : 1.0f;
  position_ = Clamp01(backwards_ ? position_ - step : position_ + step);
  // Frame times summed in floats miss the ends by a hair; a tween must still arrive.
  if (position_ < 1e-5f) position_ = 0;
  if (position_ > 1 - 1e-5f) position_ = 1;
  Apply();
  if ((backwards_ && position_ <= 0) || (!backwards_ && position_ >= 1)) Finish();
}

void Tween::Finish() {
  // Cleared before the handler runs, so a Restart from inside it is not undone.
  playing_ = false;
  // Copy: the handler may replace itself or this tween's settings.
  auto fn = backwards_ ? onRewind : onComplete;
  // The last step here and in Advance, since the handler may replace the tween through SetTween
  // and so destroy this one.
  if (fn) fn();
}

Tween& TweenAnimation::SetTween(TweenSettings s) {
  // The previous tween is destroyed, so references to it from earlier calls end here.
  tween_ = std::make_unique<Tween>(std::move(s));
  TweenAccess::SetOwner(*tween_, gameObject());
  return *tween_;
}

void TweenAnimation::Restart() {
  if (tween_) tween_->Restart();
}

void TweenAnimation::PlayBackwards() {
  if (tween_) tween_->PlayBackwards();
}

void TweenAnimation::PlayForward() {
  if (tween_) tween_->PlayForward();
}

void TweenAnimation::OnCreate() {
  // Starts only a tween that was set before creation.
  if (playOnStart && tween_) tween_->Restart();
}

void TweenAnimation::OnEnable() {
  if (auto* s = engine().Get<Tweens>()) s->Add(this);
}

void TweenAnimation::OnDisable() {
  if (auto* s = engine().Get<Tweens>()) s->Remove(this);
}

}  // namespace mm::platform
