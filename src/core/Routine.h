#pragma once
// Resumable routines on C++20 coroutines.
//
//   Routine Blink(Light& l) {
//     l.on = true;
//     co_await WaitForSeconds{0.5f};   // scaled game time
//     l.on = false;
//   }
//   RoutineHandle h = StartRoutine(Blink(light));   // runs up to the first wait at once
//
// Waits: NextFrame{}, WaitForSeconds{s} (scaled), WaitForSecondsRealtime{s} (unscaled),
// co_await handle (the end of another routine), co_await SomeRoutine() (starts it, waits
// for its end; stopping the outer routine stops it too).
//
// The engine steps routines once per frame, after every component's Update. A routine
// ends when it returns, when its handle is stopped, or when its owner component is
// destroyed. While the owner's object is inactive in the hierarchy its routines are held
// where they stand (their waits do not count down) and go on when it is active again.

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

#include "core/Ref.h"

namespace mm {

class Engine;
class Component;
struct RoutineState;

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<RoutineState> state;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept;
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

  // co_await SomeRoutine(): start it as a child and wait for its end.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

enum class WaitKind { None, Frame, Scaled, Unscaled, Routine };

struct RoutineState {
  Engine* engine = nullptr;
  std::weak_ptr<LifeToken> ownerToken;  // the owner component's life token (set when owned)
  Component* owner = nullptr;
  Routine::Handle handle;
  WaitKind wait = WaitKind::None;
  double remaining = 0;                      // seconds left on a timed wait
  long long waitStartFrame = 0;              // frame in which the wait began
  std::shared_ptr<RoutineState> waitingFor;  // routine whose end is awaited
  std::shared_ptr<RoutineState> child;       // child started by co_await Routine
  std::shared_ptr<RoutineState> parent;      // the routine waiting on us as its child
  bool done = false;
  bool running = false;  // inside resume()
};

// Handle to a started routine. Copyable; an empty handle names no routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : s_(std::move(s)) {}
  bool valid() const { return s_ != nullptr; }
  bool done() const { return !s_ || s_->done; }
  // Ends the routine wherever it stands; it runs no further step. Harmless when ended.
  void Stop();
  const std::shared_ptr<RoutineState>& state() const { return s_; }
  explicit operator bool() const { return valid(); }
  bool operator==(const RoutineHandle&) const = default;

  struct Awaiter {
    std::shared_ptr<RoutineState> target;
    bool await_ready() const noexcept { return !target || target->done; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
      auto& me = h.promise().state;
      me->wait = WaitKind::Routine;
      me->waitingFor = target;
    }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{s_}; }

 private:
  std::shared_ptr<RoutineState> s_;
};

void BeginWait(RoutineState& s, WaitKind kind, double seconds);

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    BeginWait(*h.promise().state, WaitKind::Frame, 0);
  }
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    BeginWait(*h.promise().state, WaitKind::Scaled, seconds);
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    BeginWait(*h.promise().state, WaitKind::Unscaled, seconds);
  }
  void await_resume() const noexcept {}
};

struct Routine::ChildAwaiter {
  Routine child;
  std::shared_ptr<RoutineState> childState;
  bool await_ready() noexcept { return false; }
  bool await_suspend(Handle parent) noexcept;  // false: the child ended at once, go on
  void await_resume() const noexcept {}
};

// The engine's routine list (one per Engine).
class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& e) : engine_(e) {}
  ~RoutineScheduler();
  RoutineHandle Start(Routine r, Component* owner);
  // Steps every routine whose wait is over. Called by the engine once per frame.
  void Step();
  void StopAllOf(const Component* owner);
  size_t count() const { return routines_.size(); }
  // Resumes a routine now (used by starts and by waits that end inside another step).
  static void Resume(const std::shared_ptr<RoutineState>& s);
  static void Finish(const std::shared_ptr<RoutineState>& s);

 private:
  std::shared_ptr<RoutineState> Adopt(Routine r, Component* owner);
  friend struct Routine::ChildAwaiter;
  Engine& engine_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace mm
