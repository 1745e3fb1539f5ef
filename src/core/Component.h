#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/Ref.h"
#include "core/Routine.h"

namespace mm {

class Engine;
class GameObject;
class Transform;

// Base of every component. The engine calls the hooks below; the game never calls them.
//
// Hook order:
//  - OnCreate: once, when the component's object first lies in a loaded scene and is
//    active in the hierarchy: after the whole scene or template tree is built, depth
//    first in build order; at once for a component added at run time to such an object;
//    on first activation for an object that starts inactive. It runs whether or not the
//    component is enabled, and is followed at once by OnEnable when the component is enabled.
//  - OnEnable / OnDisable: whenever "created, enabled and active in the hierarchy" turns
//    on / off (SetEnabled, SetActive of the object or a parent, destruction).
//  - FixedUpdate: each fixed step (0.02 s of scaled time), before the physics step.
//  - Update: each frame, after the fixed steps.
//  - OnDestroy: when the component or its object is really destroyed (end of frame, or a
//    scene change), after OnDisable; only for components whose OnCreate ran.
//  - OnApplicationQuit: at Engine::Quit, for every created component, before the scenes
//    are torn down.
// FixedUpdate and Update run only while the component is enabled and its object active in
// the hierarchy. Within one phase, components run in object creation order, then in their
// order on the object. The base
// FixedUpdate and Update mark the component as having no such hook, so the engine stops
// calling it (a frame then costs nothing for the many components without one); an override
// must not call them.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const { return activeAndEnabled_; }
  bool created() const { return created_; }
  // True from Engine::Destroy(component) until the end of the frame that removes it.
  bool pendingDestroy() const { return pendingDestroy_; }

  // Routines owned by this component (see Routine.h).
  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(RoutineHandle& h) { h.Stop(); }
  void StopAllRoutines();

  // Delayed calls by name in scaled time; they do not run once the component is gone.
  void Invoke(std::string name, float delaySeconds, std::function<void()> fn);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void FixedUpdate() { noFixedUpdate_ = true; }
  virtual void Update() { noUpdate_ = true; }
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Engine;
  void RefreshActive();

  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool activeAndEnabled_ = false;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
  bool noUpdate_ = false;
  bool noFixedUpdate_ = false;
  unsigned long long tickKey_ = 0;  // object serial and slot: the engine's running order
};

}  // namespace mm
