// Collider and rigid-body components: settings, bounds, and joining or leaving the world.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace mm::platform {

namespace {

PhysicsWorld* WorldOf(const Component& c) {
  return c.engine().Get<PhysicsWorld>();
}

Vector3 Abs(Vector3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

// World box of a local box (centre, half extents) under a transform.
Bounds OrientedBox(const Transform& t, Vector3 center, Vector3 half) {
  const Matrix4& m = t.localToWorldMatrix();
  const Vector3 c = m.MultiplyPoint(center);
  Vector3 e;
  // Each world half extent adds up the matrix row's absolute values times the local half extents,
  // which covers every corner without visiting the eight of them. A box of half extents 1 turned
  // 45 degrees about z gets 0.707 + 0.707 = 1.414 in x and y, and 1 in z.
  for (int r = 0; r < 3; ++r) {
    float s = 0;
    for (int k = 0; k < 3; ++k)
      s += std::abs(m.at(r, k)) * (k == 0 ? half.x : k == 1 ? half.y : half.z);
    (r == 0 ? e.x : r == 1 ? e.y : e.z) = s;
  }
  return {c, e * 2.0f};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Collider

Collider::~Collider() {
  if (impl_) impl_->world->Unregister(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = WorldOf(*this)) w->Register(*this);
}

void Collider::OnDisable() {
  if (impl_) impl_->world->Unregister(*this);
}

// With no impl_ there is no world to tell, so a setter called then only stores its value.
void Collider::MarkShapeChanged() {
  if (impl_) impl_->world->ShapeChanged(*this);
}

void Collider::SetTrigger(bool t) {
  if (isTrigger_ == t) return;
  isTrigger_ = t;
  MarkShapeChanged();  // a trigger leaves its body and stands alone, and back
}

// Negative friction becomes 0 and there is no upper limit, while bounciness is held to 0..1. Both
// report a surface change, not a shape change.
void Collider::SetFriction(float f) {
  friction_ = std::max(0.0f, f);
  if (impl_) impl_->world->SurfaceChanged(*this);
}

void Collider::SetBounciness(float b) {
  bounciness_ = std::clamp(b, 0.0f, 1.0f);
  if (impl_) impl_->world->SurfaceChanged(*this);
}

// The body the world has joined this collider to is the first answer. Without one, the nearest
// active and enabled Rigidbody is looked for on the object itself and then up its parents;
// triggers and mesh colliders skip that search and get null.
Rigidbody* Collider::attachedRigidbody() const {
  if (impl_ && impl_->body) return impl_->body->rb;
  if (isTrigger_ || dynamic_cast<const MeshCollider*>(this)) return nullptr;
  for (const GameObject* o = &gameObject(); o; o = o->parentObject())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void BoxCollider::SetCenter(Vector3 c) {
  center_ = c;
  MarkShapeChanged();
}
void BoxCollider::SetSize(Vector3 s) {
  size_ = s;
  MarkShapeChanged();
}
Bounds BoxCollider::bounds() const {
  return OrientedBox(transform(), center_, Abs(size_) * 0.5f);
}

void SphereCollider::SetCenter(Vector3 c) {
  center_ = c;
  MarkShapeChanged();
}
void SphereCollider::SetRadius(float r) {
  radius_ = r;
  MarkShapeChanged();
}
// A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 under scale
// (1, 2, 3) gives r = 1.5 and a box 3 wide.
Bounds SphereCollider::bounds() const {
  const Vector3 s = Abs(transform().lossyScale());
  const float r = std::abs(radius_) * std::max({s.x, s.y, s.z});
  return {transform().TransformPoint(center_), Vector3::one() * (2 * r)};
}

void CapsuleCollider::SetCenter(Vector3 c) {
  center_ = c;
  MarkShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  MarkShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  MarkShapeChanged();
}
void CapsuleCollider::SetAxis(Axis a) {
  axis_ = a;
  MarkShapeChanged();
}
Bounds CapsuleCollider::bounds() const {
  const Transform& t = transform();
  const Vector3 s = Abs(t.lossyScale());
  const int a = static_cast<int>(axis_);
  // sa scales the length along the capsule's axis; so, the larger of the other two scales, scales
  // the radius.
  const float sa = a == 0 ? s.x : a == 1 ? s.y : s.z;
  const float so = a == 0 ? std::max(s.y, s.z) : a == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  const float r = std::abs(radius_) * so;
  // The height includes both round caps, so this is the distance from the centre to a cap's
  // centre. Height 2 and radius 0.5 at scale 1 give 0.5; a height below twice the radius gives 0,
  // which leaves a sphere.
  const float half = std::max(0.0f, std::abs(height_) * sa * 0.5f - r);
  Vector3 axis = a == 0 ? Vector3::right() : a == 1 ? Vector3::up() : Vector3::forward();
  axis = t.rotation() * axis;
  const Vector3 c = t.TransformPoint(center_);
  Bounds b = Bounds::FromMinMax(Vector3::Min(c - axis * half, c + axis * half),
                                Vector3::Max(c - axis * half, c + axis * half));
  // The box so far holds only the core segment. Adding 2r to the full size grows it by r on each
  // side.
  b.size += Vector3::one() * (2 * r);
  return b;
}

void MeshCollider::SetMesh(MeshRef m) {
  mesh_ = std::move(m);
  MarkShapeChanged();
}
Bounds MeshCollider::bounds() const {
  // Without a mesh the bounds are an empty box at the object's position.
  if (!mesh_) return {transform().position(), Vector3::zero()};
  return OrientedBox(transform(), mesh_->bounds.center, Abs(mesh_->bounds.extents()));
}

// ---------------------------------------------------------------------------------------
// Rigidbody

Rigidbody::~Rigidbody() {
  if (impl_) impl_->world->Unregister(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = WorldOf(*this)) w->Register(*this);
}

void Rigidbody::OnDisable() {
  if (impl_) impl_->world->Unregister(*this);
}

namespace {
// Shared by the setters below, which store the value first so that the world reads the new one.
// Without impl_ the value just stays in its field.
void SettingsChanged(Rigidbody& rb, Rigidbody::Impl* impl) {
  if (impl) impl->world->BodySettingsChanged(rb);
}
}  // namespace

void Rigidbody::SetMass(float kg) {
  // The floor keeps the mass above zero, which AddForce relies on when it divides by it.
  mass_ = std::max(kg, 1e-4f);
  SettingsChanged(*this, impl_);
}
void Rigidbody::SetKinematic(bool k) {
  if (isKinematic_ == k) return;
  isKinematic_ = k;
  SettingsChanged(*this, impl_);
}
void Rigidbody::SetUseGravity(bool g) {
  useGravity_ = g;
  SettingsChanged(*this, impl_);
}
void Rigidbody::SetDrag(float d) {
  drag_ = std::max(0.0f, d);
  SettingsChanged(*this, impl_);
}
void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = std::max(0.0f, d);
  SettingsChanged(*this, impl_);
}
void Rigidbody::SetFreezeRotation(bool f) {
  freezeRotation_ = f;
  SettingsChanged(*this, impl_);
}

// An automatic centre is read from the world's comLocal, which has the object's scale in it, and
// is divided back to unscaled local units: 1 under scale 2 gives 0.5. An axis with zero scale
// gives 0 instead of a division by zero.
Vector3 Rigidbody::centerOfMass() const {
  if (!autoCenterOfMass_ || !impl_) return centerOfMass_;
  const Vector3 s = transform().lossyScale();
  const Vector3 c = ToMm(impl_->comLocal);
  auto d = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {d(c.x, s.x), d(c.y, s.y), d(c.z, s.z)};
}
void Rigidbody::SetCenterOfMass(Vector3 local) {
  autoCenterOfMass_ = false;
  centerOfMass_ = local;
  if (impl_) {
    // The flag goes up before the call, so BodySettingsChanged already finds the compound marked
    // as out of date.
    impl_->compoundDirty = true;
    impl_->world->BodySettingsChanged(*this);
  }
}
void Rigidbody::ResetCenterOfMass() {
  autoCenterOfMass_ = true;
  if (impl_) {
    impl_->compoundDirty = true;
    impl_->world->BodySettingsChanged(*this);
  }
}

// Outside the world this returns the pending velocity, the one SetVelocity and AddForce fill while
// there is no Bullet body.
Vector3 Rigidbody::velocity() const {
  if (impl_ && impl_->inWorld) return ToMm(impl_->body->getLinearVelocity());
  return pendingVelocity_;
}
void Rigidbody::SetVelocity(Vector3 v) {
  if (isKinematic_) return;
  if (btRigidBody* b = impl_ ? impl_->world->BulletBody(*this) : nullptr) {
    b->setLinearVelocity(ToBt(v));
    // Setting a velocity does not wake a sleeping Bullet body, and a sleeping one is not moved, so
    // it is activated here.
    b->activate(true);
  } else {
    pendingVelocity_ = v;
  }
}
Vector3 Rigidbody::angularVelocity() const {
  if (impl_ && impl_->inWorld) return ToMm(impl_->body->getAngularVelocity());
  return pendingAngularVelocity_;
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (isKinematic_) return;
  if (btRigidBody* b = impl_ ? impl_->world->BulletBody(*this) : nullptr) {
    b->setAngularVelocity(ToBt(w));
    b->activate(true);
  } else {
    pendingAngularVelocity_ = w;
  }
}

// Kinematic bodies ignore forces. Force and Acceleration act over the coming step, while Impulse
// and VelocityChange alter the velocity at once.
void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = impl_ ? impl_->world->BulletBody(*this) : nullptr;
  if (!b) {
    // Not in a world yet: instant changes wait for it; forces of a step have no step to act in.
    if (mode == ForceMode::Impulse) pendingVelocity_ += f / mass_;
    // An impulse of 6 on a mass of 2 adds 3 to the pending velocity; a velocity change is added as
    // it is.
    if (mode == ForceMode::VelocityChange) pendingVelocity_ += f;
    return;
  }
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      // Bullet divides a force by the mass, so multiplying first makes the result independent of
      // it: acceleration 5 on mass 2 is applied as force 10.
      b->applyCentralForce(ToBt(f * mass_));
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + ToBt(f));
      break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = impl_ ? impl_->world->BulletBody(*this) : nullptr;
  if (!b) {
    // Only a velocity change can wait for the body, since the other modes depend on an inertia
    // tensor that the Bullet body holds.
    if (mode == ForceMode::VelocityChange) pendingAngularVelocity_ += t;
    return;
  }
  const btVector3 bt = ToBt(t);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(bt);
      break;
    case ForceMode::Acceleration: {
      // Torque is inertia times angular acceleration, and Bullet keeps the inverse tensor, so it
      // is inverted back. A tensor with a determinant near zero has no usable inverse, and no
      // torque is applied then.
      const btMatrix3x3& inv = b->getInvInertiaTensorWorld();
      if (std::abs(inv.determinant()) > 1e-12f) b->applyTorque(inv.inverse() * bt);
      break;
    }
    case ForceMode::Impulse:
      b->applyTorqueImpulse(bt);
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + bt);
      break;
  }
  b->activate(true);
}

Vector3 Rigidbody::position() const {
  return transform().position();
}
Quaternion Rigidbody::rotation() const {
  return transform().rotation();
}

// With impl_ set, the target is only recorded for the world to act on, and the transform stays
// where it is for now. A later call replaces a target still waiting.
void Rigidbody::MovePosition(Vector3 p) {
  if (!impl_) {
    transform().SetPosition(p);  // no physics world: go there at once
    return;
  }
  impl_->movePosition = p;
  impl_->hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quaternion q) {
  if (!impl_) {
    transform().SetRotation(q);
    return;
  }
  impl_->moveRotation = q.normalized();
  impl_->hasMoveRotation = true;
}

// A body outside the world counts as awake.
bool Rigidbody::IsSleeping() const {
  return impl_ && impl_->inWorld && !impl_->body->isActive();
}

void Rigidbody::WakeUp() {
  if (impl_ && impl_->inWorld) impl_->body->activate(true);
}

void Rigidbody::Sleep() {
  if (isKinematic_) return;
  btRigidBody* b = impl_ ? impl_->world->BulletBody(*this) : nullptr;
  if (!b || impl_->neverSleep) return;
  // Velocities and gathered forces are cleared first, so that the body does not carry on with its
  // old motion when it wakes.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->clearForces();
  // Its contacts with static things are left alone while it sleeps; the island manager keeps
  // it asleep until something active touches it.
  b->setActivationState(ISLAND_SLEEPING);
}

}  // namespace mm::platform
