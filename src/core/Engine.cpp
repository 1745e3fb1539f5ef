/*
 * Owns the objects, scenes, routines, services and delayed calls and drives them through Tick. A
 * frame steps scene loads, runs the fixed steps that are due, then Update, routines and delayed
 * calls, and carries out queued destruction near its end, so an object passed to Destroy normally
 * lasts out the frame. Objects sit in a vector whose slots are emptied on destruction and closed
 * up later; ticking components sit in a second list sorted by tickKey_. Dirty flags keep both
 * sweeps from running when nothing changed.
 */
#include "core/Engine.h"

#include <algorithm>
#include <chrono>

namespace mm {

namespace {
// At 0.02 s a step, one frame catches up on at most 0.16 s of scaled time.
constexpr int kMaxFixedStepsPerFrame = 8;
}

Engine::Engine(EngineOptions opts)
    : random_(opts.seeded ? opts.seed
                          : static_cast<std::uint64_t>(
                                std::chrono::steady_clock::now().time_since_epoch().count())),
      scenes_(std::make_unique<SceneManager>(*this)),
      routines_(std::make_unique<RoutineScheduler>(*this)) {}

Engine::~Engine() {
  tearingDown_ = true;
  // Scenes go while routines and services still stand, because OnDisable and OnDestroy hooks may
  // use them. Services go last, from the back of their list.
  scenes_->UnloadAll();
  for (auto& o : objects_)
    if (o) DestroyNow(*o);  // objects of templates still being built
  objects_.clear();
  routines_.reset();
  observers_.clear();
  while (!services_.empty()) services_.pop_back();
}

bool Engine::InLoadedScene(const GameObject& o) {
  return o.scene_ && o.scene_->isLoaded();
}

GameObject& Engine::NewObject(std::string name) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  // index_ is the object's current slot, which Compact may change; it lets DestroyNow clear the
  // slot without a search.
  ref.index_ = objects_.size();
  ref.serial_ = nextSerial_++;
  objects_.push_back(std::move(obj));
  ++liveObjects_;
  return ref;
}

void Engine::Place(GameObject& o, Transform* parent, Scene* scene) {
  if (parent) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
    // A parent decides the scene for the whole subtree; the scene argument counts only for a root.
    o.SetSceneRecursive(parent->gameObject().scene_);
  } else {
    o.SetSceneRecursive(scene ? scene : &scenes_->activeScene());
    o.scene_->AddRoot(&o);
  }
}

GameObject& Engine::CreateObject(std::string name, Transform* parent, Scene* scene) {
  GameObject& o = NewObject(std::move(name));
  Place(o, parent, scene);
  return o;
}

GameObject& Engine::Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                                Transform* parent) {
  // Build the tree in no scene, so nothing in it is created half-built.
  GameObject& root = NewObject(t.name);
  if (t.build) t.build(root);
  Place(root, parent, nullptr);
  // The world pose needs the parent in place, and both must be set before the refresh so that
  // OnCreate sees the final pose.
  root.transform_.SetPositionAndRotation(position, rotation);
  if (InLoadedScene(root)) root.RefreshHierarchy();
  return root;
}

GameObject& Engine::Instantiate(const Template& t, Transform* parent) {
  GameObject& root = NewObject(t.name);
  if (t.build) t.build(root);
  Place(root, parent, nullptr);
  // Replaces any position and rotation the template's build gave the root.
  root.transform_.SetLocalPose(Vector3::zero(), Quaternion::identity());
  if (InLoadedScene(root)) root.RefreshHierarchy();
  return root;
}

void Engine::Destroy(GameObject* o, float delay) {
  if (!o || !o->alive()) return;
  // Only an undelayed request sets the flag, so an object already waiting out a delay can still be
  // destroyed this frame. The delayed entry then finds its Ref empty and is skipped.
  if (delay <= 0) {
    if (o->pendingDestroy_) return;
    o->pendingDestroy_ = true;
  }
  pendingDestroy_.push_back({Ref<GameObject>(o), delay > 0 ? delay : 0.0, time_.frameCount});
}

void Engine::Destroy(Component* c) {
  if (!c || !c->alive() || c->pendingDestroy_) return;
  c->pendingDestroy_ = true;
  pendingComponentDestroy_.emplace_back(c);
}

void Engine::DestroyImmediate(GameObject* o) {
  if (o && o->alive()) DestroyNow(*o);
}

void Engine::DestroyNow(GameObject& root) {
  // Disable, then destroy, every component of the subtree, parents before children.
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    auto& kids = o->transform_.children();
    // Children are pushed in reverse so that they pop in order: a root with children B and C
    // yields root, B, C.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  // Hooks may destroy parts of this subtree, so the objects are held by Ref and looked up again in
  // each pass.
  std::vector<Ref<GameObject>> refs(order.begin(), order.end());
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    // The size is read again on each round because a hook may add a component to the object.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->activeAndEnabled_) {
        // Cleared before the hook, so a nested destruction does not call OnDisable a second time.
        c->activeAndEnabled_ = false;
        c->OnDisable();
      }
    }
  }
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed_) continue;
      // Set before OnDestroy, since RefreshActive ignores a destroyed component: the hook cannot
      // switch it on again.
      c->destroyed_ = true;
      if (c->created_) c->OnDestroy();
      c->MarkDead();
      StopTicking(*c);
      if (routines_) routines_->StopAllOf(c);
    }
  }
  if (!root.alive()) return;  // a hook destroyed it already
  // Unhook from the hierarchy and the scene.
  if (root.transform_.parent_) {
    root.transform_.DetachFromParent();
  } else if (root.scene_) {
    root.scene_->RemoveRoot(&root);
  }
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    o->MarkDead();
    // Parents are freed before their children, so the links between them are dropped first.
    o->transform_.children_.clear();
    size_t idx = o->index_;
    if (idx < objects_.size() && objects_[idx].get() == o) {
      // The slot is emptied rather than erased, as the engine's destructor calls this while
      // looping over objects_.
      objects_[idx].reset();  // frees the object and its components
      --liveObjects_;
      needsCompact_ = true;
    }
  }
}

// Closes the gaps without changing the order: slots A, empty, C become A, C, and C's index_ goes
// from 2 to 1. Find and Quit rely on that order.
void Engine::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  size_t w = 0;
  for (size_t r = 0; r < objects_.size(); ++r) {
    if (!objects_[r]) continue;
    if (w != r) objects_[w] = std::move(objects_[r]);
    objects_[w]->index_ = w;
    ++w;
  }
  objects_.resize(w);
}

// A linear scan; among objects sharing a name, the one created first wins. Inactive objects are
// not found.
GameObject* Engine::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (o && o->name == name && InLoadedScene(*o) && o->activeInHierarchy()) return o.get();
  return nullptr;
}

void Engine::RemoveTransformObserver(TransformObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void Engine::NotifyTransformChanged(Transform& t) {
  // The loop walks the live list, so an observer must not add or remove observers from inside its
  // callback.
  for (TransformObserver* o : observers_) o->OnTransformChanged(t);
}

void Engine::StartTicking(Component& c) {
  // Inserting in key order keeps the running order right however late a component is created.
  auto it = std::upper_bound(ticking_.begin(), ticking_.end(), c.tickKey_,
                             [](unsigned long long k, const Ticking& t) { return k < t.key; });
  ticking_.insert(it, Ticking{c.tickKey_, &c});
}

void Engine::StopTicking(Component& c) {
  auto it = std::lower_bound(ticking_.begin(), ticking_.end(), c.tickKey_,
                             [](const Ticking& t, unsigned long long k) { return t.key < k; });
  // A miss is normal: the component may never have been created, or CompactTicking may have
  // dropped it for having no tick hooks.
  if (it != ticking_.end() && it->c == &c) {
    // The entry stays with its key, so later binary searches still see a sorted list.
    it->c = nullptr;
    tickingDirty_ = true;
  }
}

void Engine::CompactTicking() {
  if (!tickingDirty_) return;
  tickingDirty_ = false;
  ticking_.erase(std::remove_if(ticking_.begin(), ticking_.end(),
                                [](const Ticking& t) {
                                  return !t.c || (t.c->noUpdate_ && t.c->noFixedUpdate_);
                                }),
                 ticking_.end());
}

void Engine::RunComponents(bool fixed) {
  // Snapshot: components created during this phase wait for the next one. The buffer is
  // kept between phases so a frame allocates nothing.
  std::vector<Component*>& list = tickSnapshot_;
  list.clear();
  for (const Ticking& t : ticking_)
    if (t.c) list.push_back(t.c);
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || !c->activeAndEnabled_ || c->destroyed_) continue;
    if (fixed) {
      if (c->noFixedUpdate_) continue;
      c->FixedUpdate();
      if (c->noFixedUpdate_) tickingDirty_ = true;
    } else {
      if (c->noUpdate_) continue;
      c->Update();
      if (c->noUpdate_) tickingDirty_ = true;
    }
  }
}

void Engine::RunDelayedCalls() {
  // Calls added while running wait for a later frame.
  const size_t n = delayed_.size();
  // Due functions run only after the loop: one of them may add a call, and the growing vector
  // would leave the reference c dangling.
  std::vector<std::function<void()>> due;
  for (size_t i = 0; i < n; ++i) {
    DelayedCall& c = delayed_[i];
    if (!c.fn) continue;
    if (c.hasOwner) {
      auto tok = c.owner.lock();
      if (!tok || !tok->alive) {
        c.fn = nullptr;
        continue;
      }
    }
    // The frame that made the call is not charged. A 0.05 s call made in frame 10 at 0.02 s a
    // frame has 0.03, 0.01 and then -0.01 s left, so it runs in frame 13.
    if (c.startFrame >= time_.frameCount) continue;
    c.remaining -= c.scaled ? time_.deltaTime : time_.unscaledDeltaTime;
    // The tolerance absorbs rounding; without it, a tiny remainder could put a call off by a whole
    // frame.
    if (c.remaining <= 1e-5) {
      due.push_back(std::move(c.fn));
      c.fn = nullptr;
    }
  }
  // Calls due in the same frame run in the order they were added, not by which ran out first.
  for (auto& f : due) f();
  delayed_.erase(
      std::remove_if(delayed_.begin(), delayed_.end(), [](const DelayedCall& c) { return !c.fn; }),
      delayed_.end());
}

int Engine::CallAfterRealtime(float seconds, std::function<void()> fn, const Object* owner) {
  DelayedCall call;
  if (owner) {
    call.owner = owner->lifeToken();
    call.hasOwner = true;
  }
  call.remaining = seconds;
  call.startFrame = time_.frameCount;
  // Counts unscaled time, so the call still comes due while timeScale is 0.
  call.scaled = false;
  call.id = nextCallId_++;
  call.fn = std::move(fn);
  delayed_.push_back(std::move(call));
  return delayed_.back().id;
}

void Engine::CancelRealtimeCall(int id) {
  for (auto& c : delayed_)
    if (c.id == id) c.fn = nullptr;
}

void Engine::RunDestruction() {
  // Components first, then objects; delayed ones count scaled time down.
  auto comps = std::move(pendingComponentDestroy_);
  // A moved-from vector has no promised contents. Once cleared, it takes the component requests
  // that hooks make below, for the next frame.
  pendingComponentDestroy_.clear();
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c) continue;
    if (c->activeAndEnabled_) {
      c->activeAndEnabled_ = false;
      c->OnDisable();
    }
    c->destroyed_ = true;
    if (c->created_) c->OnDestroy();
    c->MarkDead();
    StopTicking(*c);
    routines_->StopAllOf(c);
    // Erasing the owning pointer frees the component, so its hooks, ticking entry and routines
    // must be dealt with first.
    auto& list = c->object_->components_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
               list.end());
  }
  auto pending = std::move(pendingDestroy_);
  pendingDestroy_.clear();
  std::vector<PendingDestroy> later;
  for (auto& p : pending) {
    // The object may be gone already, queued twice or destroyed along with a parent.
    if (!p.object) continue;
    if (p.remaining > 0) {
      // As with delayed calls, the frame of the request does not count towards the delay.
      if (p.startFrame < time_.frameCount) p.remaining -= time_.deltaTime;
      if (p.remaining > 1e-5) {
        later.push_back(std::move(p));
        continue;
      }
    }
    DestroyNow(*p.object);
  }
  // Destroy calls made by OnDestroy hooks land in pendingDestroy_ for the next frame.
  for (auto& p : later) pendingDestroy_.push_back(std::move(p));
  // Slots move only here, after this frame's loops over the objects are done.
  Compact();
  CompactTicking();
}

void Engine::Tick(float unscaledDt) {
  if (unscaledDt < 0) unscaledDt = 0;
  ++time_.frameCount;
  time_.unscaledDeltaTime = unscaledDt;
  time_.deltaTime = unscaledDt * time_.timeScale;
  time_.unscaledTime += unscaledDt;
  time_.time += time_.deltaTime;

  scenes_->StepLoads();
  for (auto& s : services_) s->BeginFrame();

  fixedAccumulator_ += time_.deltaTime;
  // Kept because deltaTime holds the fixed step while fixed steps run; one field thus serves both
  // FixedUpdate and Update.
  const float frameDelta = time_.deltaTime;
  int steps = 0;
  // A 0.05 s frame on an empty accumulator runs two 0.02 s steps and carries 0.01 s over. The
  // small tolerance keeps rounding from delaying a step that is due.
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    // A 1 s frame owes 50 steps: eight run, and the ninth pass drops the remaining time.
    if (++steps > kMaxFixedStepsPerFrame) {
      fixedAccumulator_ = 0;  // too far behind: drop the rest rather than spiral
      break;
    }
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    RunComponents(true);
    for (auto& s : services_) s->FixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }
  // The share of a step left over, 0.5 for 0.01 s of 0.02 s. The clamp covers an accumulator that
  // the tolerance took just below zero.
  time_.fixedStepFraction =
      time_.fixedDeltaTime > 0
          ? std::clamp(static_cast<float>(fixedAccumulator_ / time_.fixedDeltaTime), 0.0f, 1.0f)
          : 0.0f;

  RunComponents(false);
  for (auto& s : services_) s->Update(time_.deltaTime);
  routines_->Step();
  RunDelayedCalls();
  RunDestruction();
  for (auto& s : services_) s->EndFrame();
  // Quitting waits until here, so the frame that asked for it completes.
  if (quitRequested_) Quit();
}

void Engine::Quit() {
  if (quitting_) return;
  quitting_ = true;
  // Collected as Refs before any hook runs, because a hook may create or destroy objects while the
  // rest are still to be told.
  std::vector<Ref<Component>> all;
  for (auto& o : objects_)
    if (o && InLoadedScene(*o))
      for (auto& c : o->components_)
        if (c->created_ && !c->destroyed_) all.emplace_back(c.get());
  for (auto& r : all)
    if (Component* c = r.get()) c->OnApplicationQuit();
  scenes_->UnloadAll();
  // Services are told last, after the scene teardown hooks that may still call on them.
  for (auto& s : services_) s->OnQuit();
}

}  // namespace mm
