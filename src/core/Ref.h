#pragma once
// Weak references to engine objects. A reference to an object or component that has
// been destroyed reads as missing everywhere, so no component can dangle.

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace mm {

struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point at.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { token_->alive = false; }

  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
  bool alive() const { return token_->alive; }

 protected:
  void MarkDead() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
};

[[noreturn]] inline void MissingReference() {
  std::fputs("fatal: a required reference is missing\n", stderr);
  std::abort();
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), token_(p ? p->lifeToken() : nullptr) {}
  Ref(T& p) : Ref(&p) {}
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& o)
      : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  // Dereferencing a missing reference is a scene error: stop loudly rather than corrupt memory.
  T* operator->() const {
    T* p = get();
    if (!p) MissingReference();
    return p;
  }
  T& operator*() const { return *operator->(); }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace mm
