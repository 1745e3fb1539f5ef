#pragma once
// Tween animations authored on scene objects (doors, the bed) and delayed calls in real time.
//
//   auto* anim = door.GetComponent<platform::TweenAnimation>();
//   if (platform::Tween* t = anim->tween()) t->Restart();
//   engine().Get<platform::Tweens>()->DelayedCall(1, [] { ... });   // runs while paused too
//
// A tween moves one transform property, or a UI graphic's alpha, of its object (or of
// `target`) from `from` to `to`. The tween service (platform::Tweens) promises: enabled
// animations advance with scaled game time in its Update, after every component's Update,
// so a paused game (time scale 0) holds them where they stand; delayed calls run on real
// time, also while paused, and never after their owner is destroyed.
#include <functional>
#include <memory>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace mm::platform {

// How an animation ties the tween it carries to its object; defined with the animation.
struct TweenAccess;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
};
// Eased fraction for t in 0..1 (t is clamped). Every curve gives 0 at 0 and 1 at 1.
float EaseValue(Ease e, float t);

enum class TweenProperty {
  LocalPosition,
  LocalRotation,  // Euler angles in degrees, blended component-wise (a door swing of 0..-90)
  LocalScale,
  // The alpha of the UI graphic (Image, Text...) on the target object, from `from.x` to
  // `to.x`, clamped to 0..1 (a screen fade); its colour otherwise stays as it is.
  GraphicAlpha,
};

// The authored description of a tween.
struct TweenSettings {
  TweenProperty property = TweenProperty::LocalPosition;
  Vector3 from;
  Vector3 to;
  float duration = 1;    // seconds; 0 or less jumps straight to the end
  float startDelay = 0;  // seconds before a restart begins to move
  Ease ease = Ease::OutQuad;
  // Object moved; unset moves the object that carries the animation.
  Ref<GameObject> target;
};

// One tween. Its position runs from 0 (at `from`) to 1 (at `to`); playing forward moves
// toward 1, backwards toward 0. Lives as long as the animation component that owns it, so
// Ref<Tween> reads as missing once that component is gone.
class Tween : public Object {
 public:
  explicit Tween(TweenSettings s) : settings(std::move(s)) {}

  TweenSettings settings;
  std::function<void()> onComplete;  // reached `to` playing forward
  std::function<void()> onRewind;    // reached `from` playing backwards

  // Plays forward from the start: jumps to `from` at once, waits the start delay (unchanged),
  // then moves.
  void Restart();
  // Plays backwards from where it stands to the start (no delay). At the start already it
  // plays nothing and the rewind handler does not run.
  void PlayBackwards();
  // Plays forward from where it stands to the end (no delay).
  void PlayForward();
  // Holds the tween where it stands.
  void Pause() { playing_ = false; }
  // Jumps to a position 0..1 and applies it at once; does not change whether it plays.
  void Goto(float position);

  // True from a start (restart, play forward or backwards) until it arrives or is paused,
  // the start delay included.
  bool IsPlaying() const { return playing_; }
  bool isBackwards() const { return backwards_; }
  float position() const { return position_; }     // 0..1, un-eased
  float delayRemaining() const { return delay_; }  // seconds left of the start delay
  Vector3 currentValue() const;                    // the property value at position()

  // Advances by `dt` seconds and applies the value. Called by the tween service.
  void Advance(float dt);
  // Writes the value at position() to the target: `settings.target`, else the object of the
  // animation that owns the tween. A tween with neither moves nothing.
  void Apply() const;
  Transform* targetTransform() const;

 private:
  friend struct TweenAccess;
  void Finish();
  Ref<GameObject> owner_;  // the object of the owning animation
  float position_ = 0;
  float delay_ = 0;
  bool playing_ = false;
  bool backwards_ = false;
};

// The component that carries a tween on an authored object. It may carry none.
class TweenAnimation : public Component {
 public:
  // Starts the tween (Restart) when the component is created.
  bool playOnStart = false;

  bool hasTween() const { return tween_ != nullptr; }
  Tween* tween() const { return tween_.get(); }
  Tween& SetTween(TweenSettings s);
  void ClearTween() { tween_.reset(); }

  // Shortcuts that do nothing without a tween.
  void Restart();
  void PlayBackwards();
  void PlayForward();
  bool IsPlaying() const { return tween_ && tween_->IsPlaying(); }

 protected:
  // Engine: once, when the object first lies active in a loaded scene.
  void OnCreate() override;
  // Engine: on enable/disable; joins and leaves the tween service's list.
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::unique_ptr<Tween> tween_;
};

// The tween service.
class Tweens {
 public:
  virtual ~Tweens() = default;
  // Runs `fn` after `seconds` of real time, also while the game is paused (time scale 0).
  // Dropped when `owner` (if given) is destroyed first. Returns an id for Cancel.
  virtual int DelayedCall(float seconds, std::function<void()> fn,
                          const Object* owner = nullptr) = 0;
  virtual void Cancel(int id) = 0;

  // For TweenAnimation: enabled animations advance each frame.
  virtual void Add(TweenAnimation* a) = 0;
  virtual void Remove(TweenAnimation* a) = 0;
};

}  // namespace mm::platform
