/*
 * Stores poses relative to a parent and derives world values from them on demand. Setters write
 * the local fields and call Changed, which marks the subtree stale; world getters go through
 * UpdateCache, which brings the parent up to date before caching a result. World setters and
 * SetParent convert world values to local ones through the parent, and reparenting also keeps the
 * scene's root list in step.
 */
#include "core/Transform.h"

#include <algorithm>

#include "core/Engine.h"
#include "core/GameObject.h"

namespace mm {

const std::shared_ptr<LifeToken>& Transform::lifeToken() const {
  return owner_.lifeToken();
}

void Transform::UpdateCache() const {
  if (!dirty_) return;
  if (parent_) {
    // These getters refresh the parent first, so the call climbs until it meets a clean transform
    // or the root. With an unrotated parent at x = 10 and scale 2, local x = 1 gives 10 + 2 * 1 =
    // 12.
    const Vector3 ps = parent_->lossyScale();
    const Quaternion pr = parent_->rotation();
    worldPosition_ = parent_->position() + pr * Vector3::Scale(ps, localPosition_);
    worldRotation_ = (pr * localRotation_).normalized();
    worldScale_ = Vector3::Scale(ps, localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldMatrix_ = Matrix4::TRS(worldPosition_, worldRotation_, worldScale_);
  dirty_ = false;
}

// An already dirty transform is not skipped: its version must still rise and its observers must
// still hear of the change.
void Transform::Changed() {
  // Mark this subtree stale and report observed transforms in it.
  dirty_ = true;
  ++version_;
  if (observers_ > 0) owner_.engine().NotifyTransformChanged(*this);
  for (Transform* c : children_) c->Changed();
}

Vector3 Transform::position() const {
  UpdateCache();
  return worldPosition_;
}
Quaternion Transform::rotation() const {
  UpdateCache();
  return worldRotation_;
}
Vector3 Transform::lossyScale() const {
  UpdateCache();
  return worldScale_;
}
const Matrix4& Transform::localToWorldMatrix() const {
  UpdateCache();
  return worldMatrix_;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  return localToWorldMatrix().InverseAffine().MultiplyPoint(p);
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Changed();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q.normalized();
  Changed();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Changed();
}
void Transform::SetLocalPose(Vector3 p, Quaternion q) {
  localPosition_ = p;
  localRotation_ = q.normalized();
  Changed();
}

namespace {
// A zero divisor gives 0 instead of infinity or NaN, so an axis the parent has flattened gets the
// local value 0.
Vector3 SafeDivide(Vector3 a, Vector3 b) {
  auto d = [](float x, float y) { return y != 0 ? x / y : 0.0f; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::SetPosition(Vector3 p) {
  if (parent_) {
    // Undoes the parent's offset, then its rotation, then its scale. Under an unrotated parent at
    // x = 10 with scale 2, world x = 14 becomes (14 - 10) / 2 = 2.
    Vector3 rel = parent_->rotation().inverse() * (p - parent_->position());
    localPosition_ = SafeDivide(rel, parent_->lossyScale());
  } else {
    localPosition_ = p;
  }
  Changed();
}

void Transform::SetRotation(Quaternion q) {
  localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
  Changed();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  if (parent_) {
    Vector3 rel = parent_->rotation().inverse() * (p - parent_->position());
    localPosition_ = SafeDivide(rel, parent_->lossyScale());
    localRotation_ = (parent_->rotation().inverse() * q).normalized();
  } else {
    localPosition_ = p;
    localRotation_ = q.normalized();
  }
  Changed();
}

bool Transform::IsChildOf(const Transform* other) const {
  // The walk starts at this transform, which thus counts as its own child; SetParent relies on
  // that to refuse a transform as its own parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->owner_.name == childName) return c;
  return nullptr;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a loop
  // Pose and active state must be read before the links change; afterwards they would come from
  // the new parent.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  const bool wasActive = owner_.activeInHierarchy();

  Scene* oldScene = owner_.scene_;
  if (!parent_ && oldScene) oldScene->RemoveRoot(&owner_);
  DetachFromParent();
  parent_ = parent;
  Scene* newScene = oldScene;
  if (parent) {
    parent->children_.push_back(this);
    newScene = parent->owner_.scene_;
  } else if (oldScene) {
    oldScene->AddRoot(&owner_);
  }
  if (newScene != oldScene) owner_.SetSceneRecursive(newScene);

  if (keepWorldPose && parent) {
    localRotation_ = (parent->rotation().inverse() * wr).normalized();
    localPosition_ =
        SafeDivide(parent->rotation().inverse() * (wp - parent->position()), parent->lossyScale());
    localScale_ = SafeDivide(ws, parent->lossyScale());
  } else if (keepWorldPose) {
    localPosition_ = wp;
    localRotation_ = wr;
    localScale_ = ws;
  }
  Changed();
  // Runs last, when links, scene and pose are already settled.
  if (owner_.activeInHierarchy() != wasActive || newScene != oldScene) owner_.RefreshHierarchy();
}

}  // namespace mm
