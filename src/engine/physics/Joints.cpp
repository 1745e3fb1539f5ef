// Joints: the component, and the physics world's Bullet constraints behind it.
//
// A joint keeps its frame in each object's unscaled frame, captured when it first takes
// hold. Bullet wants frames relative to each body's centre of mass, which moves when
// colliders join or leave a body, so the constraint is rebuilt from the kept frames whenever
// a body is rebuilt or re-enters the world; a body leaving the world takes its constraints
// with it first, so Bullet never holds a constraint on a body it no longer simulates.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace mm::platform {

namespace {

btTransform Unscaled(const Transform& t) {
  return ToBt(t.position(), t.rotation());
}

// A frame at `origin` whose axis `along` (0 x, 2 z) points down `dir`.
btTransform AxisFrame(const btVector3& origin, btVector3 dir, int along) {
  if (dir.length2() < 1e-10f) dir = btVector3(1, 0, 0);
  dir.normalize();
  btVector3 helper = std::abs(dir.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(1, 0, 0);
  btVector3 u = helper.cross(dir).normalized();  // perpendicular to dir
  btVector3 v = dir.cross(u);
  btMatrix3x3 basis;
  // Columns are the frame's axes, right-handed either way.
  if (along == 0)  // x = dir, y = u, z = v
    basis.setValue(dir.x(), u.x(), v.x(), dir.y(), u.y(), v.y(), dir.z(), u.z(), v.z());
  else  // z = dir, x = u, y = v
    basis.setValue(u.x(), v.x(), dir.x(), u.y(), v.y(), dir.y(), u.z(), v.z(), dir.z());
  return btTransform(basis, origin);
}

PhysicsWorld* WorldOf(const Component& c) {
  return c.engine().Get<PhysicsWorld>();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Component

Joint::~Joint() {
  if (impl_) impl_->world->Unregister(*this);
}

void Joint::OnEnable() {
  if (PhysicsWorld* w = WorldOf(*this)) w->Register(*this);
}

void Joint::OnDisable() {
  if (impl_) impl_->world->Unregister(*this);
}

Rigidbody* Joint::body() const {
  return gameObject().GetComponent<Rigidbody>();
}

bool Joint::isHolding() const {
  return impl_ && impl_->constraint != nullptr;
}

bool Joint::broken() const {
  return impl_ && impl_->captured && (!impl_->bodyA || !impl_->bodyB);
}

Vector3 Joint::worldAnchor() const {
  if (impl_ && impl_->captured)
    if (Rigidbody* a = impl_->bodyA.get())
      return ToMm((Unscaled(a->transform()) * impl_->frameA).getOrigin());
  return transform().TransformPoint(anchor);
}

Vector3 Joint::connectedWorldAnchor() const {
  if (impl_ && impl_->captured)
    if (Rigidbody* b = impl_->bodyB.get())
      return ToMm((Unscaled(b->transform()) * impl_->frameB).getOrigin());
  return worldAnchor();
}

// ---------------------------------------------------------------------------------------
// World

void PhysicsWorld::Register(Joint& jt) {
  if (PhysicsAccess::impl(jt)) return;
  auto impl = std::make_unique<Joint::Impl>();
  impl->world = this;
  impl->joint = &jt;
  impl->slot = joints_.size();
  PhysicsAccess::impl(jt) = impl.get();
  joints_.push_back(std::move(impl));
  jointsDirty_ = true;
}

void PhysicsWorld::Unregister(Joint& jt) {
  Joint::Impl* impl = PhysicsAccess::impl(jt);
  if (!impl) return;
  ReleaseConstraint(*impl);
  PhysicsAccess::impl(jt) = nullptr;
  const size_t slot = impl->slot;
  joints_[slot] = std::move(joints_.back());
  joints_.pop_back();
  if (slot < joints_.size()) joints_[slot]->slot = slot;
}

void PhysicsWorld::ReleaseConstraint(Joint::Impl& j) {
  if (j.constraint) {
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    jointsDirty_ = true;
  }
  for (Rigidbody::Impl* b : {j.a, j.b}) {
    if (!b) continue;
    b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), &j), b->joints.end());
    // What hung from the other side falls from now on.
    if (b->inWorld && !b->kinematic()) b->body->activate(true);
  }
  j.a = j.b = nullptr;
}

void PhysicsWorld::ReleaseJointsOf(Rigidbody::Impl& b) {
  const auto held = b.joints;
  for (Joint::Impl* j : held) ReleaseConstraint(*j);
}

void PhysicsWorld::BindJoints() {
  jointsDirty_ = false;
  // Joints take hold between bodies where they stand: poses that waited catch up first.
  for (auto& b : bodies_)
    if (b->inWorld && (b->poseDirty || b->poseWaited) && !b->dead) {
      TeleportBody(*b);
      world_->updateSingleAabb(b->body.get());
    }
  for (auto& j : joints_)
    if (!j->constraint) BindJoint(*j);
}

void PhysicsWorld::BindJoint(Joint::Impl& j) {
  Joint& jt = *j.joint;
  Rigidbody* A = j.captured ? j.bodyA.get() : jt.body();
  Rigidbody* B = j.captured ? j.bodyB.get() : jt.connectedBody.get();
  if (!A || !B || A == B) return;  // broken, or waiting for its bodies
  Rigidbody::Impl* ia = PhysicsAccess::impl(*A);
  Rigidbody::Impl* ib = PhysicsAccess::impl(*B);
  if (!ia || !ib || !ia->inWorld || !ib->inWorld) return;  // a body is not live: wait

  if (!j.captured) {
    const Transform& t = jt.transform();
    const btVector3 pivot = ToBt(t.TransformPoint(jt.anchor));
    const btVector3 dir = ToBt(t.TransformDirection(jt.axis));
    const btTransform w = AxisFrame(pivot, dir, jt.type == Joint::Type::Hinge ? 2 : 0);
    j.frameA = Unscaled(A->transform()).inverse() * w;
    j.frameB = Unscaled(B->transform()).inverse() * w;
    j.bodyA = A;
    j.bodyB = B;
    j.captured = true;
  }
  const btTransform fa = btTransform(btQuaternion::getIdentity(), -ia->comLocal) * j.frameA;
  const btTransform fb = btTransform(btQuaternion::getIdentity(), -ib->comLocal) * j.frameB;
  btRigidBody& ra = *ia->body;
  btRigidBody& rb = *ib->body;
  constexpr float rad = kDeg2Rad;
  std::unique_ptr<btTypedConstraint> c;
  if (jt.type == Joint::Type::Hinge) {
    auto h = std::make_unique<btHingeConstraint>(ra, rb, fa, fb, false);
    if (jt.useLimits)
      h->setLimit(std::min(jt.minAngle, jt.maxAngle) * rad,
                  std::max(jt.minAngle, jt.maxAngle) * rad);
    c = std::move(h);
  } else if (jt.useLimits) {
    auto ct = std::make_unique<btConeTwistConstraint>(ra, rb, fa, fb);
    const float swing = std::clamp(jt.swingLimit, 0.0f, 180.0f) * rad;
    ct->setLimit(swing, swing, std::clamp(jt.twistLimit, 0.0f, 180.0f) * rad);
    c = std::move(ct);
  } else {
    c = std::make_unique<btPoint2PointConstraint>(ra, rb, fa.getOrigin(), fb.getOrigin());
  }
  // Limbs are light and swing fast: more solver passes keep their pivots together.
  c->setOverrideNumSolverIterations(40);
  world_->addConstraint(c.get(), !jt.enableCollision);
  j.constraint = std::move(c);
  j.a = ia;
  j.b = ib;
  ia->joints.push_back(&j);
  ib->joints.push_back(&j);
  if (!ra.isStaticOrKinematicObject()) ra.activate(true);
  if (!rb.isStaticOrKinematicObject()) rb.activate(true);
}

}  // namespace mm::platform
