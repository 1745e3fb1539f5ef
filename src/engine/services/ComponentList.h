#pragma once
// What the services that step their components each frame share: the list of members
// (joined when enabled, left when disabled, dropped once destroyed) and the install step.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/Engine.h"

namespace mm {

template <class T>
class ComponentList {
 public:
  void Add(T* c) {
    if (!c) return;
    for (auto& r : items_)
      if (r.get() == c) return;
    items_.emplace_back(c);
  }
  void Remove(T* c) {
    std::erase_if(items_, [c](const Ref<T>& r) { return !r || r.get() == c; });
  }
  // Calls step on every member that is active and enabled. It walks a copy, since a step
  // may make members join or leave, then drops destroyed members.
  template <class F>
  void StepLive(F&& step) {
    auto list = items_;
    for (auto& r : list)
      if (T* c = r.get(); c && c->isActiveAndEnabled()) step(*c);
    std::erase_if(items_, [](const Ref<T>& r) { return !r; });
  }
  const std::vector<Ref<T>>& items() const { return items_; }
  size_t size() const { return items_.size(); }

 private:
  std::vector<Ref<T>> items_;
};

// Adds service S, reached as interface I, once (a second call returns the first); components
// of type C that were enabled before the service existed join it.
template <class I, class S, class C>
S& InstallStepping(Engine& e) {
  if (auto* s = dynamic_cast<S*>(e.Get<I>())) return *s;
  auto& s = e.AddService<I>(std::make_unique<S>(e));
  for (C* c : e.FindObjectsOfType<C>())
    if (c->isActiveAndEnabled()) s.Add(c);
  return s;
}

}  // namespace mm
