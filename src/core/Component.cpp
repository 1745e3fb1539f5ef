/*
 * Connects a component to its engine: lifecycle switching, routines and named delayed calls.
 * RefreshActive compares the wanted state with the last one reported, so a hook runs only on a
 * real change. Delayed calls sit in the engine's shared list under the component's life token, and
 * cancelling merely empties the stored function for the engine to sweep out later.
 */
#include "core/Component.h"

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Scene.h"

namespace mm {

Transform& Component::transform() const {
  return object_->transform();
}
Engine& Component::engine() const {
  return object_->engine();
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  RefreshActive();
}

void Component::RefreshActive() {
  if (destroyed_) return;
  GameObject& o = *object_;
  const bool live = o.scene_ && o.scene_->isLoaded() && o.activeInHierarchy();
  if (!created_) {
    if (!live) return;
    // Set before the hook, so a refresh from inside OnCreate cannot create the component twice.
    created_ = true;
    o.engine().StartTicking(*this);
    // Held across the hook because OnCreate may destroy this component; the token can still be
    // read afterwards.
    auto token = lifeToken();
    OnCreate();
    if (!token->alive || destroyed_) return;
  }
  const bool want = live && enabled_;
  if (want == activeAndEnabled_) return;
  activeAndEnabled_ = want;
  if (want)
    OnEnable();
  else
    OnDisable();
}

RoutineHandle Component::StartRoutine(Routine r) {
  return engine().routines().Start(std::move(r), this);
}

void Component::StopAllRoutines() {
  engine().routines().StopAllOf(this);
}

void Component::Invoke(std::string name, float delaySeconds, std::function<void()> fn) {
  Engine& e = engine();
  Engine::DelayedCall call;
  call.owner = lifeToken();
  call.hasOwner = true;
  call.name = std::move(name);
  call.remaining = delaySeconds;
  // The engine skips calls stamped with the current frame, so even a delay of 0 waits for a later
  // frame.
  call.startFrame = e.time_.frameCount;
  call.scaled = true;
  call.id = e.nextCallId_++;
  call.fn = std::move(fn);
  e.delayed_.push_back(std::move(call));
}

void Component::CancelInvoke(std::string_view name) {
  auto& list = engine().delayed_;
  const LifeToken* me = lifeToken().get();
  // A call already taken into the running batch has no function left here and can no longer be
  // cancelled.
  for (auto& c : list)
    if (c.hasOwner && c.owner.lock().get() == me && c.name == name) c.fn = nullptr;
}

void Component::CancelInvoke() {
  auto& list = engine().delayed_;
  const LifeToken* me = lifeToken().get();
  for (auto& c : list)
    if (c.hasOwner && c.owner.lock().get() == me) c.fn = nullptr;
}

bool Component::IsInvoking(std::string_view name) const {
  const LifeToken* me = lifeToken().get();
  for (auto& c : engine().delayed_)
    if (c.fn && c.hasOwner && c.owner.lock().get() == me && c.name == name) return true;
  return false;
}

}  // namespace mm
