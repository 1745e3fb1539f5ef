/*
 * Keeps the components and active state of scene objects, and maps layer names to numbers. A
 * component enters through Attach, which gives it its owner and tick key and wakes it at once only
 * on an active object in a loaded scene. SetActive changes the object's own flag, then
 * RefreshHierarchy has each component of the subtree work out its state again.
 */
#include "core/GameObject.h"

#include <array>

#include "core/Engine.h"
#include "core/Scene.h"

namespace mm {

namespace Layers {
namespace {
constexpr std::array<std::string_view, Count> kNames = {
    "Default", "Ignore Raycast", "UI",      "Player", "Ai",
    "Ground",  "Road",           "Vehicle", "Props",  "Items"};
}
int NameToLayer(std::string_view name) {
  // Slots 10 to 31 of kNames are empty, so an empty name would match layer 10.
  if (name.empty()) return -1;
  for (int i = 0; i < Count; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}
std::string_view LayerToName(int layer) {
  return layer >= 0 && layer < Count ? kNames[static_cast<size_t>(layer)] : std::string_view{};
}
unsigned Mask(std::initializer_list<std::string_view> names) {
  unsigned m = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    if (l >= 0) m |= Bit(l);
  }
  return m;
}
}  // namespace Layers

GameObject::GameObject(Engine& engine, std::string n)
    : name(std::move(n)), engine_(engine), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parentObject())
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshHierarchy();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  // Serial above, slot in the low 20 bits: serial 3, slot 2 gives 3145730, which sorts by object
  // first.
  c->tickKey_ = (serial_ << 20) | (componentSlots_++ & 0xFFFFFu);
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Added at run time to a live object: created at once.
  if (scene_ && scene_->isLoaded() && activeInHierarchy()) raw->RefreshActive();
}

void GameObject::RefreshHierarchy() {
  // Snapshot the subtree first: hooks may create, move or deactivate objects.
  std::vector<Ref<Component>> comps;
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components_) comps.emplace_back(c.get());
    auto& kids = o->transform_.children();
    // Pushed in reverse so that the first child is popped first: parents come before children,
    // siblings in order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (auto& c : comps)
    if (Component* p = c.get()) p->RefreshActive();
}

void GameObject::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (Transform* c : transform_.children()) c->gameObject().SetSceneRecursive(s);
}

}  // namespace mm
