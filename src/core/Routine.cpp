/*
 * Runs coroutines as routines that advance once per frame. Starting or awaiting a Routine moves
 * its coroutine frame into a shared RoutineState through Adopt, then resumes it up to its first
 * wait. A wait only records its kind in that state; Step later decides whether it is over.
 * Returning, being stopped and losing the owner all lead to Finish, which also stops an awaited
 * child or wakes a waiting parent.
 */
#include "core/Routine.h"

#include <algorithm>

#include "core/Engine.h"

namespace mm {

std::suspend_always Routine::promise_type::final_suspend() noexcept {
  if (state) state->done = true;
  return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  // Still set only if no scheduler took the frame: release() empties h_ on adoption.
  if (h_) h_.destroy();
}

void BeginWait(RoutineState& s, WaitKind kind, double seconds) {
  s.wait = kind;
  s.remaining = seconds;
  // Step compares this frame number so that a wait does not count down in the frame it began.
  s.waitStartFrame = s.engine->time().frameCount;
}

void RoutineHandle::Stop() {
  if (s_ && !s_->done) RoutineScheduler::Finish(s_);
}

Routine::ChildAwaiter Routine::operator co_await() && {
  return ChildAwaiter{std::move(*this), {}};
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  auto& ps = parent.promise().state;
  Component* owner = ps->owner;
  childState = ps->engine->routines().Adopt(std::move(child), owner);
  if (!childState) return false;
  childState->parent = ps;
  ps->child = childState;
  ps->wait = WaitKind::Routine;
  ps->waitingFor = childState;
  // The parent is still marked running here, so a child that ends at once cannot resume it through
  // Finish; returning false below continues it instead.
  RoutineScheduler::Resume(childState);
  if (childState->done) {
    // Ended without waiting: the parent goes on in the same step.
    ps->child.reset();
    ps->waitingFor.reset();
    ps->wait = WaitKind::None;
    return false;
  }
  return true;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& s : routines_) {
    if (s->handle) {
      s->handle.destroy();
      s->handle = {};
    }
    s->done = true;
    // Parent and child states own each other, so these links must be cut for either to be freed.
    s->child.reset();
    s->parent.reset();
    s->waitingFor.reset();
  }
}

std::shared_ptr<RoutineState> RoutineScheduler::Adopt(Routine r, Component* owner) {
  Routine::Handle h = r.release();
  if (!h) return nullptr;
  auto s = std::make_shared<RoutineState>();
  s->engine = &engine_;
  s->owner = owner;
  if (owner) s->ownerToken = owner->lifeToken();
  s->handle = h;
  h.promise().state = s;
  routines_.push_back(s);
  return s;
}

RoutineHandle RoutineScheduler::Start(Routine r, Component* owner) {
  auto s = Adopt(std::move(r), owner);
  if (!s) return {};
  Resume(s);  // the first steps run at once, within the caller's step
  return RoutineHandle(s);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->done || !s->handle || s->running) return;
  s->wait = WaitKind::None;
  s->waitingFor.reset();
  s->running = true;
  auto keep = s;  // the routine may be stopped from inside
  s->handle.resume();
  s->running = false;
  // A routine stopped from inside is already done but keeps its frame while running; this second
  // Finish destroys it.
  if (s->done || s->handle.done()) Finish(s);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& s) {
  auto keep = s;
  s->done = true;
  // A stopped routine stops the child it is waiting on.
  if (auto c = s->child) {
    s->child.reset();
    // Unlinked first, so that the child's own Finish does not try to wake this routine.
    c->parent.reset();
    if (!c->done) Finish(c);
  }
  if (s->handle && !s->running) {
    auto h = s->handle;
    s->handle = {};
    h.destroy();
  }
  s->waitingFor.reset();
  // A child that ended wakes its parent at once.
  if (auto p = s->parent) {
    s->parent.reset();
    p->child.reset();
    if (!p->done && p->wait == WaitKind::Routine) Resume(p);
  }
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  // Works on a copy because Finish can resume a parent, which may start routines and grow
  // routines_.
  auto list = routines_;
  for (auto& s : list)
    if (s->owner == owner && !s->done) Finish(s);
}

void RoutineScheduler::Step() {
  const Time& t = engine_.time();
  auto list = routines_;  // routines started during this step wait for the next frame
  for (auto& s : list) {
    if (s->done) continue;
    if (s->owner) {
      // The token is checked before owner is dereferenced, as the component may already be
      // destroyed.
      auto tok = s->ownerToken.lock();
      if (!tok || !tok->alive) {
        Finish(s);
        continue;
      }
      // Held while the owner's object is inactive.
      if (!s->owner->gameObject().activeInHierarchy()) continue;
    }
    // A wait begun in frame 10 first counts down in frame 11. Waits on a routine are exempt, as
    // they depend only on its end.
    if (s->waitStartFrame >= t.frameCount && s->wait != WaitKind::Routine) continue;
    bool ready = false;
    switch (s->wait) {
      case WaitKind::None:
      case WaitKind::Frame:
        ready = true;
        break;
      case WaitKind::Scaled:
        s->remaining -= t.deltaTime;
        // The small tolerance keeps rounding in the summed frame times from costing an extra
        // frame.
        ready = s->remaining <= 1e-5;
        break;
      case WaitKind::Unscaled:
        s->remaining -= t.unscaledDeltaTime;
        ready = s->remaining <= 1e-5;
        break;
      case WaitKind::Routine:
        // Polling serves waits on a RoutineHandle; a child's end wakes its parent directly from
        // Finish.
        ready = !s->waitingFor || s->waitingFor->done;
        break;
    }
    if (ready) Resume(s);
  }
  // Drop ended routines, keeping the order of the rest.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::shared_ptr<RoutineState>& s) {
                                   if (!s->done) return false;
                                   if (s->handle) {
                                     s->handle.destroy();
                                     s->handle = {};
                                   }
                                   return true;
                                 }),
                  routines_.end());
}

}  // namespace mm
