#pragma once
// The engine: objects, frame loop, time, routines, delayed calls, random, log, scenes and
// the services that platform interfaces reach.
//
// One frame (Engine::Tick), in this order:
//   1. time: frame count, scaled and unscaled frame time
//   2. scene loads step; services' BeginFrame (input latches its one-frame flags)
//   3. fixed steps due (scaled time, 0.02 s each, at most 8 a frame): components'
//      FixedUpdate, then services' FixedStep (physics)
//   4. components' Update
//   5. services' Update (audio, tweens, animation, particles, sky)
//   6. routines
//   7. delayed calls (scaled, then unscaled)
//   8. end-of-frame destruction (ordinary and delayed)
//   9. services' EndFrame
//  10. Quit, when it was requested

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Routine.h"
#include "core/Scene.h"

namespace mm {

struct Time {
  float deltaTime = 0;  // scaled frame time; 0 while paused; the fixed step inside FixedUpdate
  float unscaledDeltaTime = 0;  // real frame time
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  double time = 0;  // scaled seconds since start
  double unscaledTime = 0;
  long long frameCount = 0;
  bool inFixedStep = false;
  // How far the frame has come toward the next fixed step (0..1), once this frame's steps
  // are done: where between the last two steps moving bodies are drawn.
  float fixedStepFraction = 0;
};

// A service of the engine that platform interfaces reach. Hooks are called by
// Engine::Tick in the order given at the top of this file.
class Service {
 public:
  virtual ~Service() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float /*h*/) {}
  virtual void Update(float /*dt*/) {}
  virtual void EndFrame() {}
  // Called by Engine::Quit once the scenes are torn down (what they saved is finished).
  virtual void OnQuit() {}
};

// Reports changes of observed transforms (see Transform::AddObserver).
class TransformObserver {
 public:
  virtual ~TransformObserver() = default;
  virtual void OnTransformChanged(Transform& t) = 0;
};

struct EngineOptions {
  std::uint64_t seed = 0;
  bool seeded = false;  // false: seed from the clock
};

class Engine {
 public:
  explicit Engine(EngineOptions opts = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- time ---
  const Time& time() const { return time_; }
  float deltaTime() const { return time_.deltaTime; }
  void SetTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  float timeScale() const { return time_.timeScale; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int targetFrameRate() const { return targetFrameRate_; }

  Random& random() { return random_; }
  Log& log() { return log_; }
  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return *routines_; }

  // --- objects ---
  // A new empty object: under `parent` (in its scene), else a root of `scene`, else of the
  // active scene.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr, Scene* scene = nullptr);
  // A new tree from a template at a world pose, under `parent` if given (local scale stays
  // the template's), in the parent's scene or the active scene.
  GameObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  // A new tree under `parent` at local position zero, identity local rotation.
  GameObject& Instantiate(const Template& t, Transform* parent);
  // Destruction at the end of this frame (or after `delay` seconds of scaled time), children
  // included. Destroying twice, or an object already pending, is harmless.
  void Destroy(GameObject* o, float delay = 0);
  void Destroy(Component* c);
  // Removes an object now. Not for use inside a component's own hooks.
  void DestroyImmediate(GameObject* o);

  // First component of type T on an object active in the hierarchy, in a loaded scene.
  template <class T>
  T* FindFirstObjectOfType() const {
    for (auto& o : objects_)
      if (o && !o->pendingDestroy_ && InLoadedScene(*o) && o->activeInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // Every component of type T in loaded scenes; inactive objects only when asked.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (o && InLoadedScene(*o) && (includeInactive || o->activeInHierarchy()))
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }
  // First active object with that name in a loaded scene.
  GameObject* Find(std::string_view name) const;
  size_t objectCount() const { return liveObjects_; }

  // --- services ---
  // Adds a service (T derives from Service) reached through interface I. Services are
  // torn down in reverse order, after the scenes.
  template <class I, class T>
  T& AddService(std::unique_ptr<T> s) {
    T* raw = s.get();
    services_.push_back(std::move(s));
    serviceMap_[std::type_index(typeid(I))] = static_cast<I*>(raw);
    return *raw;
  }
  // Also reach an added service under another of its interfaces.
  template <class I, class T>
  void AlsoProvide(T* s) {
    serviceMap_[std::type_index(typeid(I))] = static_cast<I*>(s);
  }
  template <class I>
  I* Get() const {
    auto it = serviceMap_.find(std::type_index(typeid(I)));
    return it == serviceMap_.end() ? nullptr : static_cast<I*>(it->second);
  }
  void AddTransformObserver(TransformObserver* o) { observers_.push_back(o); }
  void RemoveTransformObserver(TransformObserver* o);

  // --- frames ---
  // One frame of `unscaledDt` real seconds.
  void Tick(float unscaledDt);
  void RunFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) Tick(dt);
  }
  // OnApplicationQuit for every created component, then the scenes are torn down.
  void Quit();
  bool quitting() const { return quitting_; }
  // Quit at the end of the current frame, or of the next one when asked between frames:
  // a Quit button's handler must not tear its own scene down under itself. Runners stop
  // once quitting() is true.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Realtime delayed callback: runs after `seconds` of unscaled time, also while paused.
  // It is dropped when `owner` (if given) is destroyed first. Returns an id for cancelling.
  int CallAfterRealtime(float seconds, std::function<void()> fn, const Object* owner = nullptr);
  void CancelRealtimeCall(int id);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class SceneManager;
  friend class RoutineScheduler;

  struct DelayedCall {
    std::weak_ptr<LifeToken> owner;
    bool hasOwner = false;
    std::string name;
    double remaining;
    long long startFrame;
    bool scaled;
    int id;
    std::function<void()> fn;
  };
  struct PendingDestroy {
    Ref<GameObject> object;
    double remaining;
    long long startFrame;
  };

  static bool InLoadedScene(const GameObject& o);
  GameObject& NewObject(std::string name);
  void Place(GameObject& o, Transform* parent, Scene* scene);
  void RunComponents(bool fixed);
  void StartTicking(Component& c);
  void StopTicking(Component& c);
  void CompactTicking();
  void RunDelayedCalls();
  void RunDestruction();
  void DestroyNow(GameObject& o);
  void Compact();
  void NotifyTransformChanged(Transform& t);

  Time time_;
  double fixedAccumulator_ = 0;
  int targetFrameRate_ = -1;
  Random random_;
  Log log_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  // Created components that may have a FixedUpdate or Update, sorted by object creation
  // order then slot; destroyed entries (null) and hookless components are dropped at the end
  // of the frame.
  struct Ticking {
    unsigned long long key;
    Component* c;
  };
  std::vector<Ticking> ticking_;
  std::vector<Component*> tickSnapshot_;
  unsigned long long nextSerial_ = 1;
  bool tickingDirty_ = false;
  size_t liveObjects_ = 0;
  bool needsCompact_ = false;
  std::vector<PendingDestroy> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<DelayedCall> delayed_;
  int nextCallId_ = 1;
  std::vector<std::unique_ptr<Service>> services_;
  std::unordered_map<std::type_index, void*> serviceMap_;
  std::vector<TransformObserver*> observers_;
  bool quitting_ = false;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
};

}  // namespace mm
