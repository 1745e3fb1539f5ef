#pragma once
#include <memory>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

namespace mm {

class GameObject;
class Engine;

// Position, rotation and scale of an object, relative to its parent. World values are
// cached and recomputed after any change up the chain.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }
  const std::shared_ptr<LifeToken>& lifeToken() const;

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  // Null parent: the root of the object's scene. Keeping the world pose adjusts the local
  // pose, and the local scale so that the world size stays.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  bool IsChildOf(const Transform* other) const;
  Transform* Find(std::string_view childName) const;  // direct children only

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  void SetLocalPose(Vector3 p, Quaternion q);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  const Matrix4& localToWorldMatrix() const;
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }

  // Services that mirror transforms (physics) mark the ones they follow; a change to such a
  // transform, or to any parent of it, is reported to the engine's transform observers.
  void AddObserver() { ++observers_; }
  void RemoveObserver() {
    if (observers_ > 0) --observers_;
  }
  // Counts every change to this transform's world pose; renderers compare it to skip work.
  unsigned long long version() const { return version_; }

 private:
  friend class GameObject;
  friend class Engine;
  void Changed();
  void UpdateCache() const;
  void DetachFromParent();

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  int observers_ = 0;
  unsigned long long version_ = 0;

  mutable bool dirty_ = true;
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_ = Vector3::one();
  mutable Matrix4 worldMatrix_;
};

}  // namespace mm
