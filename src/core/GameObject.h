#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Transform.h"

namespace mm {

class Engine;
class Scene;

// Named physics layers. Layer numbers are fixed for the whole game.
namespace Layers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 1;
constexpr int UI = 2;
constexpr int Player = 3;
constexpr int Ai = 4;
constexpr int Ground = 5;
constexpr int Road = 6;
constexpr int Vehicle = 7;
constexpr int Props = 8;
constexpr int Items = 9;
constexpr int Count = 32;
// -1 for an unknown name.
int NameToLayer(std::string_view name);
std::string_view LayerToName(int layer);  // "" for an unnamed layer
// Bit mask of the named layers; unknown names add nothing.
unsigned Mask(std::initializer_list<std::string_view> names);
constexpr unsigned Bit(int layer) {
  return 1u << layer;
}
constexpr unsigned All = 0xFFFFFFFFu;
}  // namespace Layers

// An object's layer: reads as its number; every change is counted, so that a service that
// keeps layers (the physics world) looks again only after some layer has changed.
class LayerValue {
 public:
  constexpr LayerValue(int v = Layers::Default) : v_(v) {}
  LayerValue(const LayerValue&) = default;
  LayerValue& operator=(const LayerValue& o) { return *this = o.v_; }
  LayerValue& operator=(int v) {
    if (v != v_) {
      v_ = v;
      changes_.fetch_add(1, std::memory_order_relaxed);
    }
    return *this;
  }
  constexpr operator int() const { return v_; }
  // Layer changes on every object so far.
  static unsigned long long changes() { return changes_.load(std::memory_order_relaxed); }

 private:
  int v_;
  static inline std::atomic<unsigned long long> changes_{0};
};

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  LayerValue layer = Layers::Default;

  Engine& engine() const { return engine_; }
  // The scene the object lies in; null for objects of a template that is being built.
  Scene* scene() const { return scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // True from Destroy until the end of the frame that removes the object.
  bool pendingDestroy() const { return pendingDestroy_; }
  // This object or one of its parents is marked for destruction: the whole tree goes at the
  // end of the frame.
  bool pendingDestroyInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parentObject())
      if (o->pendingDestroy_) return true;
    return false;
  }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object, then its parents, nearest first. Inactive objects are skipped unless asked.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o; o = o->parentObject())
      if (includeInactive || o->activeInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // This object, then its descendants, depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  GameObject* parentObject() const {
    return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
  }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend class SceneManager;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.children())
      c->gameObject().CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);
  // Runs creation and enable/disable hooks for this subtree after a change of activity.
  void RefreshHierarchy();
  void SetSceneRecursive(Scene* s);

  Engine& engine_;
  Scene* scene_ = nullptr;
  Transform transform_;
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  size_t index_ = 0;               // slot in the engine's object list
  unsigned long long serial_ = 0;  // creation order, never reused
  unsigned componentSlots_ = 0;    // components ever added
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace mm
