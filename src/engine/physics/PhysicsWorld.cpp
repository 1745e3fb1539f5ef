// The physics world: registration, transform sync, stepping and write-back of bodies.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/VehicleImpl.h"
#include "engine/physics/WorldHelpers.h"
#include "platform/Vehicle.h"
#include "platform/Walker.h"

namespace mm::platform {

namespace {

// A walker stops at heavy bodies through its own sweeps and pushes only light ones. A contact
// between its kinematic body and a heavy one would shove that body (a parked car) along at
// walking speed, so there is none: a heavy body pushes the walker out of its way instead.
bool WalkerAgainstHeavyBody(const btCollisionObject* k, const btCollisionObject* d) {
  if (!k->isKinematicObject() || d->isStaticOrKinematicObject()) return false;
  const Rigidbody::Impl* walkerBody = PhysicsWorld::AsBody(k);
  const Rigidbody::Impl* other = PhysicsWorld::AsBody(d);
  if (!walkerBody || !other) return false;
  const auto* w = walkerBody->rb->gameObject().GetComponent<FirstPersonWalker>();
  return w && other->rb->mass() >= w->pushMassLimit;
}

// Keeps Bullet from making contact pairs nobody needs: static or kinematic objects among
// themselves, triggers, and layers the matrix keeps apart.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    if (WalkerAgainstHeavyBody(a, b) || WalkerAgainstHeavyBody(b, a)) return false;
    return a->hasContactResponse() && b->hasContactResponse();
  }
};

// A kinematic body with no colliders, held only by joints to other kinematic bodies (a
// living creature's limbs, which follow its animation), touches nothing and pulls nothing:
// moving it in Bullet would change no answer, so its pose waits until it matters.
bool PoseCanWait(const Rigidbody::Impl& b) {
  if (!b.inWorld || !b.members.empty() || !b.rb->isKinematic()) return false;
  for (const Joint::Impl* j : b.joints) {
    const Rigidbody::Impl* other = j->a == &b ? j->b : j->a;
    if (other && !other->rb->isKinematic()) return false;
  }
  return true;
}

bool NearlySame(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
  const btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::abs(std::abs(qa.dot(qb)) - 1) < 1e-7f;
}

}  // namespace

btTransform Collider::Impl::WorldFrame() const {
  if (body) return body->body->getWorldTransform() * local;
  return object ? object->getWorldTransform() : btTransform::getIdentity();
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  // Static objects get their bounds updated when they move, not every step.
  world_->setForceUpdateAllAabbs(false);
  pairFilter_ = std::make_unique<PairFilter>();
  world_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
  capsuleTriangle_ = MakeCapsuleTriangleFunc(
      config_->getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE),
      false);
  triangleCapsule_ = MakeCapsuleTriangleFunc(
      config_->getCollisionAlgorithmCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE),
      true);
  SetExactCapsuleContacts(true);
  for (unsigned& m : matrix_) m = Layers::All;
  engine_.AddTransformObserver(this);
}

PhysicsWorld::~PhysicsWorld() {
  engine_.RemoveTransformObserver(this);
  for (VehicleController* v : vehicles_)
    if (VehicleController::Impl* vi = VehicleControllerAccess::impl(*v)) vi->Destroy();
  vehicles_.clear();
  for (auto& j : joints_) {
    ReleaseConstraint(*j);
    PhysicsAccess::impl(*j->joint) = nullptr;
  }
  joints_.clear();
  for (auto& b : bodies_) {
    RemoveBodyFromWorld(*b);
    PhysicsAccess::impl(*b->rb) = nullptr;
  }
  for (auto& c : colliders_) {
    if (c->object) world_->removeCollisionObject(c->object.get());
    PhysicsAccess::impl(*c->collider) = nullptr;
  }
}

void PhysicsWorld::SetExactCapsuleContacts(bool exact) {
  // Bullet's own choice stays with the configuration: switching back restores it.
  auto pick = [&](int a, int b, btCollisionAlgorithmCreateFunc* own) {
    dispatcher_->registerCollisionCreateFunc(
        a, b, exact ? own : config_->getCollisionAlgorithmCreateFunc(a, b));
  };
  pick(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, capsuleTriangle_.get());
  pick(TRIANGLE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, triangleCapsule_.get());
}

Collider::Impl* PhysicsWorld::AsCollider(const btCollisionObject* o) {
  return o->getUserIndex() == kStandaloneCollider
             ? static_cast<Collider::Impl*>(o->getUserPointer())
             : nullptr;
}
Rigidbody::Impl* PhysicsWorld::AsBody(const btCollisionObject* o) {
  return o->getUserIndex() == kBody ? static_cast<Rigidbody::Impl*>(o->getUserPointer()) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Layers

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (auto& b : bodies_) {
    if (!b->body) continue;
    b->body->setGravity(b->rb->useGravity() ? ToBt(g) : btVector3(0, 0, 0));
    b->body->activate(true);
  }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) return;
  if (LayersCollide(a, b) == collide) return;
  if (collide) {
    matrix_[a] |= Layers::Bit(b);
    matrix_[b] |= Layers::Bit(a);
  } else {
    matrix_[a] &= ~Layers::Bit(b);
    matrix_[b] &= ~Layers::Bit(a);
  }
  // Pairs are decided when objects meet the broad phase: rejoin those on the two layers.
  for (auto& c : colliders_)
    if (c->cachedLayer == a || c->cachedLayer == b) c->cachedLayer = -1;
  for (auto& bd : bodies_)
    if (bd->cachedLayer == a || bd->cachedLayer == b) bd->cachedLayer = -1;
  layersSeen_ = ~0ull;
  RefreshLayers();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) return false;
  return (matrix_[a] & Layers::Bit(b)) != 0;
}

unsigned PhysicsWorld::CollisionMask(int layer) const {
  return layer >= 0 && layer < Layers::Count ? matrix_[layer] : 0u;
}

void PhysicsWorld::RefreshLayers() {
  // Layers change rarely (mostly as objects are made): look only after some change.
  const unsigned long long changes = LayerValue::changes();
  if (changes == layersSeen_) return;
  layersSeen_ = changes;
  for (auto& c : colliders_) {
    const int layer = c->collider->gameObject().layer;
    if (layer != c->listedLayer) {
      Unlist(*c);
      List(*c, layer);
    }
    if (layer == c->cachedLayer) continue;
    c->cachedLayer = layer;
    if (c->object && c->object->getBroadphaseHandle()) {
      world_->removeCollisionObject(c->object.get());
      world_->addCollisionObject(c->object.get(), GroupOf(layer), MaskOf(layer));
    }
  }
  for (auto& b : bodies_) {
    const int layer = b->rb->gameObject().layer;
    if (layer == b->cachedLayer) continue;
    b->cachedLayer = layer;
    if (b->inWorld) {
      RemoveBodyFromWorld(*b);
      AddBodyToWorld(*b);
      // What it rested on may no longer hold it: a sleeping body would hang in the air.
      if (!b->rb->isKinematic()) b->body->activate(true);
    }
  }
}

void PhysicsWorld::List(Collider::Impl& c, int layer) {
  if (layer < 0 || layer >= Layers::Count) return;
  auto& list = layerLists_[layer];
  c.listedLayer = layer;
  c.listedSlot = list.size();
  list.push_back(&c);
}

void PhysicsWorld::Unlist(Collider::Impl& c) {
  if (c.listedLayer < 0) return;
  auto& list = layerLists_[c.listedLayer];
  list[c.listedSlot] = list.back();
  list[c.listedSlot]->listedSlot = c.listedSlot;
  list.pop_back();
  c.listedLayer = -1;
}

bool PhysicsWorld::InBroadphase(const Collider::Impl& c) {
  if (c.body) return c.body->inWorld;
  return c.object && c.object->getBroadphaseHandle();
}

// ---------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::WatchTransform(Transform& t, Collider::Impl* c, Rigidbody::Impl* b) {
  auto& w = watches_[&t];
  if (c) w.colliders.push_back(c);
  if (b) w.body = b;
  t.AddObserver();
}

void PhysicsWorld::UnwatchTransform(Transform& t, Collider::Impl* c, Rigidbody::Impl* b) {
  auto it = watches_.find(&t);
  if (it == watches_.end()) return;
  auto& w = it->second;
  if (c)
    w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), c), w.colliders.end());
  if (b && w.body == b) w.body = nullptr;
  if (w.colliders.empty() && !w.body) watches_.erase(it);
  t.RemoveObserver();
}

void PhysicsWorld::Queue(Collider::Impl* c) {
  if (c->queued || c->dead) return;
  c->queued = true;
  dirtyColliders_.push_back(c);
}

void PhysicsWorld::Queue(Rigidbody::Impl* b) {
  if (b->queued || b->dead) return;
  b->queued = true;
  dirtyBodies_.push_back(b);
}

void PhysicsWorld::Register(Collider& c) {
  if (PhysicsAccess::impl(c)) return;
  auto impl = std::make_unique<Collider::Impl>();
  impl->world = this;
  impl->collider = &c;
  impl->seq = nextSeq_++;
  if (dynamic_cast<BoxCollider*>(&c))
    impl->kind = Collider::Impl::Box;
  else if (dynamic_cast<SphereCollider*>(&c))
    impl->kind = Collider::Impl::Sphere;
  else if (dynamic_cast<CapsuleCollider*>(&c))
    impl->kind = Collider::Impl::Capsule;
  else
    impl->kind = Collider::Impl::Mesh;
  impl->cachedLayer = c.gameObject().layer;
  impl->slot = colliders_.size();
  List(*impl, impl->cachedLayer);
  PhysicsAccess::impl(c) = impl.get();
  if (impl->kind == Collider::Impl::Mesh) meshColliders_.push_back(impl.get());
  WatchTransform(c.transform(), impl.get(), nullptr);
  Queue(impl.get());
  colliders_.push_back(std::move(impl));
}

void PhysicsWorld::Unregister(Collider& c) {
  Collider::Impl* impl = PhysicsAccess::impl(c);
  if (!impl) return;
  Detach(*impl);
  UnwatchTransform(c.transform(), impl, nullptr);
  if (impl->kind == Collider::Impl::Mesh)
    meshColliders_.erase(std::remove(meshColliders_.begin(), meshColliders_.end(), impl),
                         meshColliders_.end());
  Unlist(*impl);
  impl->dead = true;
  PhysicsAccess::impl(c) = nullptr;
  // Kept until the next sync: lists may still point at it.
  const size_t slot = impl->slot;
  deadColliders_.push_back(std::move(colliders_[slot]));
  colliders_[slot] = std::move(colliders_.back());
  colliders_.pop_back();
  if (slot < colliders_.size()) colliders_[slot]->slot = slot;
}

void PhysicsWorld::ShapeChanged(Collider& c) {
  Collider::Impl* impl = PhysicsAccess::impl(c);
  if (!impl) return;
  impl->shapeDirty = true;
  Queue(impl);
}

void PhysicsWorld::SurfaceChanged(Collider& c) {
  Collider::Impl* impl = PhysicsAccess::impl(c);
  if (!impl) return;
  if (impl->object) {
    impl->object->setFriction(c.friction());
    impl->object->setRestitution(c.bounciness());
  } else if (impl->body) {
    impl->body->compoundDirty = true;
    Queue(impl->body);
  }
}

void PhysicsWorld::Register(Rigidbody& rb) {
  if (PhysicsAccess::impl(rb)) return;
  auto impl = std::make_unique<Rigidbody::Impl>();
  impl->world = this;
  impl->rb = &rb;
  impl->seq = nextSeq_++;
  impl->compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, impl->compound.get());
  impl->body = std::make_unique<btRigidBody>(info);
  impl->body->setUserIndex(kBody);
  impl->body->setUserPointer(impl.get());
  impl->cachedLayer = rb.gameObject().layer;
  impl->slot = bodies_.size();
  PhysicsAccess::impl(rb) = impl.get();
  WatchTransform(rb.transform(), nullptr, impl.get());
  Queue(impl.get());
  Rigidbody::Impl* raw = impl.get();
  bodies_.push_back(std::move(impl));
  // Colliders below it may belong to it from now on.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true))
    if (Collider::Impl* ci = PhysicsAccess::impl(*c)) Queue(ci);
  (void)raw;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
  Rigidbody::Impl* impl = PhysicsAccess::impl(rb);
  if (!impl) return;
  drawn_.Forget(rb.transform());
  for (VehicleController* v : vehicles_)
    if (VehicleController::Impl* vi = VehicleControllerAccess::impl(*v);
        vi && vi->chassis == impl->body.get())
      vi->Destroy();
  if (impl->inWorld && !rb.isKinematic()) {
    PhysicsAccess::pendingVelocity(rb) = ToMm(impl->body->getLinearVelocity());
    PhysicsAccess::pendingAngularVelocity(rb) = ToMm(impl->body->getAngularVelocity());
  }
  RemoveBodyFromWorld(*impl);
  for (Collider::Impl* m : impl->members) {
    m->body = nullptr;
    Queue(m);  // stands alone or joins a body above at the next sync
  }
  impl->members.clear();
  while (impl->compound->getNumChildShapes() > 0)
    impl->compound->removeChildShapeByIndex(impl->compound->getNumChildShapes() - 1);
  UnwatchTransform(rb.transform(), nullptr, impl);
  impl->dead = true;
  PhysicsAccess::impl(rb) = nullptr;
  const size_t slot = impl->slot;
  deadBodies_.push_back(std::move(bodies_[slot]));
  bodies_[slot] = std::move(bodies_.back());
  bodies_.pop_back();
  if (slot < bodies_.size()) bodies_[slot]->slot = slot;
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  Rigidbody::Impl* impl = PhysicsAccess::impl(rb);
  if (!impl) return;
  impl->settingsDirty = true;
  Queue(impl);
}

void PhysicsWorld::BodyMoveRequested(Rigidbody& rb) {
  if (Rigidbody::Impl* impl = PhysicsAccess::impl(rb)) Queue(impl);
}

void PhysicsWorld::Register(VehicleController& v) {
  if (std::find(vehicles_.begin(), vehicles_.end(), &v) == vehicles_.end()) vehicles_.push_back(&v);
}

void PhysicsWorld::Unregister(VehicleController& v) {
  if (VehicleController::Impl* vi = VehicleControllerAccess::impl(v)) vi->Destroy();
  vehicles_.erase(std::remove(vehicles_.begin(), vehicles_.end(), &v), vehicles_.end());
}

btRigidBody* PhysicsWorld::BulletBody(Rigidbody& rb) {
  Sync();
  Rigidbody::Impl* impl = PhysicsAccess::impl(rb);
  return impl && impl->inWorld ? impl->body.get() : nullptr;
}

void PhysicsWorld::OnTransformChanged(Transform& t) {
  auto it = watches_.find(&t);
  if (it == watches_.end()) return;
  auto& w = it->second;
  // Poses that a step writes back are already the world's.
  if (w.body && !(inWriteBack_ && w.body->writingBack)) {
    w.body->poseDirty = true;
    Queue(w.body);
  }
  for (Collider::Impl* c : w.colliders) {
    if (inWriteBack_ && c->body && c->body->writingBack) continue;
    Queue(c);
  }
}

// ---------------------------------------------------------------------------------------
// Owners and placement

Rigidbody::Impl* PhysicsWorld::FindOwner(const Collider::Impl& c) const {
  if (c.kind == Collider::Impl::Mesh || c.collider->isTrigger()) return nullptr;
  for (const GameObject* o = &c.collider->gameObject(); o; o = o->parentObject())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (Rigidbody::Impl* impl = PhysicsAccess::impl(*rb); impl && !impl->dead) return impl;
  return nullptr;
}

btTransform PhysicsWorld::BodyFrameFromTransform(const Rigidbody::Impl& b) const {
  const Transform& t = b.rb->transform();
  const Quaternion q = t.rotation();
  return ToBt(t.position() + q * ToMm(b.comLocal), q);
}

void PhysicsWorld::Detach(Collider::Impl& c) {
  if (c.body) {
    Rigidbody::Impl* b = c.body;
    if (c.shape) b->compound->removeChildShape(c.shape.get());
    b->members.erase(std::remove(b->members.begin(), b->members.end(), &c), b->members.end());
    b->compoundDirty = true;
    Queue(b);
    c.body = nullptr;
  }
  if (c.object) {
    btVector3 mn, mx;
    const bool inWorld = c.object->getBroadphaseHandle() != nullptr;
    if (inWorld) {
      c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), mn, mx);
      world_->removeCollisionObject(c.object.get());
      WakeNear(mn, mx);  // whatever rested on it falls
    }
    c.object.reset();
  }
}

void PhysicsWorld::AttachStandalone(Collider::Impl& c) {
  if (!c.shape) return;
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(c.shape.get());
  o->setUserIndex(kStandaloneCollider);
  o->setUserPointer(&c);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setFriction(c.collider->friction());
  o->setRestitution(c.collider->bounciness());
  o->setWorldTransform(ShapeFrameFromTransform(c));
  o->setActivationState(ISLAND_SLEEPING);  // static: Bullet leaves its bounds alone each step
  c.local = btTransform::getIdentity();
  c.cachedLayer = c.collider->gameObject().layer;
  c.object = std::move(o);
  world_->addCollisionObject(c.object.get(), GroupOf(c.cachedLayer), MaskOf(c.cachedLayer));
  btVector3 mn, mx;
  c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), mn, mx);
  WakeNear(mn, mx);
}

void PhysicsWorld::PlaceStandalone(Collider::Impl& c) {
  if (!c.object) return;
  const btTransform f = ShapeFrameFromTransform(c);
  if (NearlySame(f, c.object->getWorldTransform())) return;
  // A trigger pushes nothing and holds nothing up (the car's hatches ride along with it each
  // frame): no body near it has anything to wake for.
  const bool solid = !c.collider->isTrigger();
  btVector3 mn, mx;
  if (solid) {
    c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), mn, mx);
    WakeNear(mn, mx);
  }
  c.object->setWorldTransform(f);
  world_->updateSingleAabb(c.object.get());
  if (solid) {
    c.object->getCollisionShape()->getAabb(f, mn, mx);
    WakeNear(mn, mx);
  }
}

void PhysicsWorld::WakeNear(const btVector3& mn, const btVector3& mx) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      if (!o->isStaticOrKinematicObject() && !o->isActive()) o->activate(true);
      return true;
    }
  } waker;
  broadphase_->aabbTest(mn, mx, waker);
}

void PhysicsWorld::ApplyBodySettings(Rigidbody::Impl& b) {
  b.settingsDirty = false;
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const bool wasIn = b.inWorld;
  if (wasIn) RemoveBodyFromWorld(b);
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.isKinematic()) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // A body freed from kinematic control starts at rest: Bullet's kinematic velocity comes
    // from teleports (a held item following the hand) and must not fling it.
    if (body.isKinematicObject()) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(rb.mass(), inertia);
    // A body without colliders turns like a small ball rather than not at all.
    if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (0.4f * rb.mass() * 0.01f);
    body.setMassProps(rb.mass(), inertia);
    body.forceActivationState(b.neverSleep ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  }
  SetSweep(b);
  body.updateInertiaTensor();
  const btScalar lin = 1 - std::exp(-std::max(0.0f, rb.drag()));
  const btScalar ang = 1 - std::exp(-std::max(0.0f, rb.angularDrag()));
  body.setDamping(lin, ang);
  body.setAngularFactor(rb.freezeRotation() ? 0.0f : 1.0f);
  if (rb.useGravity())
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (wasIn) AddBodyToWorld(b);
}

void PhysicsWorld::SetSweep(Rigidbody::Impl& b) {
  b.sweepRadius = 0;
  if (b.rb->isKinematic() || b.compound->getNumChildShapes() == 0) return;
  btVector3 mn, mx;
  b.compound->getAabb(btTransform::getIdentity(), mn, mx);
  const btVector3 size = mx - mn;
  const btScalar thinnest = std::min({size.x(), size.y(), size.z()});
  // Large bodies (the car, a creature) are thick enough for the ordinary contacts.
  if (thinnest > kSweptBodyThickness) return;
  // A quarter of its thickness: how far it may move in a step unswept, and how far the swept
  // shapes keep inside it.
  b.sweepRadius = 0.25f * thinnest;
}

namespace {

// The first static, solid thing a swept ball meets that the body itself collides with.
struct StaticSweep : btCollisionWorld::ClosestConvexResultCallback {
  StaticSweep(const btRigidBody& self, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self_(self) {
    m_collisionFilterGroup = self.getBroadphaseHandle()->m_collisionFilterGroup;
    m_collisionFilterMask = self.getBroadphaseHandle()->m_collisionFilterMask;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == &self_ || !o->isStaticObject() || !o->hasContactResponse()) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }
  // Only a surface the ball runs into counts; one it slides along or leaves does not.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = r.m_hitNormalLocal;
    if (!normalInWorld) n = r.m_hitCollisionObject->getWorldTransform().getBasis() * n;
    if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
  const btRigidBody& self_;
};

}  // namespace

void PhysicsWorld::SweepBeforeStep() {
  for (auto& b : bodies_)
    if (b->sweepRadius > 0 && b->inWorld) b->sweepFrom = b->body->getWorldTransform().getOrigin();
}

void PhysicsWorld::SweepAfterStep() {
  // Bullet's own motion clamping passes over compound bodies, and every body here is one:
  // a small body that moved more than a quarter of its thickness in the step is swept from
  // where it was, so a bottle thrown at the road or any thin thing falling fast cannot pass
  // through the one-sided ground in one step and drop out of the world. Each of its boxes is
  // swept a little shrunk, so one resting or sliding on the ground does not catch on it. The
  // body stops where a box first runs into something and loses the speed it had into the
  // surface; the contacts of the next step take it from there.
  for (auto& bp : bodies_) {
    Rigidbody::Impl& b = *bp;
    if (b.sweepRadius <= 0 || !b.inWorld || b.rb->isKinematic()) continue;
    btRigidBody& body = *b.body;
    btTransform to = body.getWorldTransform();
    const btVector3 motion = to.getOrigin() - b.sweepFrom;
    if (motion.length2() <= b.sweepRadius * b.sweepRadius) continue;
    btTransform from = to;
    from.setOrigin(b.sweepFrom);
    btScalar fraction = 1;
    btVector3 normal(0, 1, 0);
    const btCompoundShape& comp = *b.compound;
    for (int i = 0; i < comp.getNumChildShapes(); ++i) {
      const btCollisionShape* child = comp.getChildShape(i);
      const btTransform& local = comp.getChildTransform(i);
      std::unique_ptr<btConvexShape> swept;
      if (child->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 he = static_cast<const btBoxShape*>(child)->getHalfExtentsWithMargin();
        const btScalar inset = b.sweepRadius;  // a quarter of the body's thickness
        swept = std::make_unique<btBoxShape>(btVector3(std::max<btScalar>(he.x() - inset, 0.005f),
                                                       std::max<btScalar>(he.y() - inset, 0.005f),
                                                       std::max<btScalar>(he.z() - inset, 0.005f)));
        swept->setMargin(0.001f);
      } else {
        swept = std::make_unique<btSphereShape>(b.sweepRadius);
      }
      const btTransform f = from * local, t = to * local;
      StaticSweep hit(body, f.getOrigin(), t.getOrigin());
      world_->convexSweepTest(swept.get(), f, t, hit);
      if (hit.hasHit() && hit.m_closestHitFraction < fraction) {
        fraction = hit.m_closestHitFraction;
        normal = hit.m_hitNormalWorld;  // facing the body
      }
    }
    if (fraction >= 1) continue;
    to.setOrigin(b.sweepFrom + motion * fraction);
    body.setWorldTransform(to);
    body.setInterpolationWorldTransform(to);
    const btScalar into = body.getLinearVelocity().dot(normal);
    if (into < 0) body.setLinearVelocity(body.getLinearVelocity() - normal * into);
    world_->updateSingleAabb(&body);
  }
}

void PhysicsWorld::AddBodyToWorld(Rigidbody::Impl& b) {
  if (b.inWorld) return;
  b.cachedLayer = b.rb->gameObject().layer;
  world_->addRigidBody(b.body.get(), GroupOf(b.cachedLayer), MaskOf(b.cachedLayer));
  b.body->setGravity(b.rb->useGravity() ? ToBt(gravity_) : btVector3(0, 0, 0));
  b.inWorld = true;
  if (!joints_.empty()) jointsDirty_ = true;
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody::Impl& b) {
  // Bullet constraints must never outlive or outrun their bodies in the world.
  ReleaseJointsOf(b);
  if (!b.inWorld) return;
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::RebuildCompound(Rigidbody::Impl& b) {
  // The centre of mass may move, and joint frames are kept relative to it.
  ReleaseJointsOf(b);
  b.compoundDirty = false;
  b.childPoseDirty = false;
  btCompoundShape& comp = *b.compound;
  while (comp.getNumChildShapes() > 0) comp.removeChildShapeByIndex(comp.getNumChildShapes() - 1);
  const Transform& t = b.rb->transform();
  const Vector3 p = t.position();
  const Quaternion q = t.rotation();
  if (PhysicsAccess::autoCenterOfMass(*b.rb)) {
    Vector3 sum = Vector3::zero();
    float vol = 0;
    for (Collider::Impl* m : b.members) {
      const float v = ShapeVolume(*m);
      sum += ToMm(ShapeFrameFromTransform(*m).getOrigin()) * v;
      vol += v;
    }
    b.comLocal = vol > 0 ? ToBt(q.inverse() * (sum / vol - p)) : btVector3(0, 0, 0);
  } else {
    b.comLocal = ToBt(Vector3::Scale(t.lossyScale(), b.rb->centerOfMass()));
  }
  const btTransform frame = BodyFrameFromTransform(b);
  const btTransform inv = frame.inverse();
  float friction = 0, bounce = 0;
  for (Collider::Impl* m : b.members) {
    m->local = inv * ShapeFrameFromTransform(*m);
    comp.addChildShape(m->local, m->shape.get());
    friction += m->collider->friction();
    bounce = std::max(bounce, m->collider->bounciness());
  }
  comp.recalculateLocalAabb();
  b.body->setFriction(b.members.empty() ? 0.6f : friction / static_cast<float>(b.members.size()));
  b.body->setRestitution(bounce);
  // Mass properties follow the shapes.
  b.settingsDirty = true;
  b.poseDirty = true;
}

void PhysicsWorld::UpdateChildPoses(Rigidbody::Impl& b) {
  b.childPoseDirty = false;
  const btTransform inv = BodyFrameFromTransform(b).inverse();
  bool changed = false;
  for (size_t i = 0; i < b.members.size(); ++i) {
    Collider::Impl* m = b.members[i];
    const btTransform local = inv * ShapeFrameFromTransform(*m);
    if (NearlySame(local, m->local)) continue;
    m->local = local;
    b.compound->updateChildTransform(static_cast<int>(i), local, false);
    changed = true;
  }
  if (changed) b.compound->recalculateLocalAabb();
}

void PhysicsWorld::TeleportBody(Rigidbody::Impl& b) {
  b.poseDirty = false;
  const bool waited = b.poseWaited;
  b.poseWaited = false;
  btRigidBody& body = *b.body;
  if (waited && b.rb->isKinematic()) body.forceActivationState(DISABLE_DEACTIVATION);
  const btTransform f = BodyFrameFromTransform(b);
  if (NearlySame(f, body.getWorldTransform())) return;
  body.setWorldTransform(f);
  if (!b.rb->isKinematic()) {
    body.setInterpolationWorldTransform(f);
    body.activate(true);
  } else if (waited) {
    // A pose that waited is a jump, not a motion: the body starts at rest where it is.
    body.setInterpolationWorldTransform(f);
  }
  // Else a kinematic body keeps its last pose for Bullet to work out its velocity.
}

// ---------------------------------------------------------------------------------------
// Sync

void PhysicsWorld::Sync() {
  if (syncing_) return;
  // Mesh edits are only announced on the mesh itself; scan the mesh colliders while some
  // mesh somewhere has changed since the last scan (SetMesh queues its collider directly).
  if (const auto epoch = Mesh::changesEverywhere(); epoch != meshEpoch_) {
    meshEpoch_ = epoch;
    for (Collider::Impl* m : meshColliders_) {
      const auto& mc = static_cast<const MeshCollider&>(*m->collider);
      const Mesh* mesh = mc.mesh().get();
      if (mesh != m->meshPtr || (mesh && mesh->version != m->meshVersion)) {
        m->shapeDirty = true;
        Queue(m);
      }
    }
  }
  if (dirtyColliders_.empty() && dirtyBodies_.empty()) {
    deadColliders_.clear();
    deadBodies_.clear();
    if (jointsDirty_) BindJoints();
    return;
  }
  syncing_ = true;
  for (size_t i = 0; i < dirtyColliders_.size(); ++i) {
    Collider::Impl* c = dirtyColliders_[i];
    if (c->dead) continue;
    c->queued = false;
    if (!c->shapeDirty && !(Abs(c->collider->transform().lossyScale()) == c->bakedScale))
      c->shapeDirty = true;
    Rigidbody::Impl* owner = FindOwner(*c);
    const bool alone = owner == nullptr;
    const bool reattach =
        c->shapeDirty || owner != c->body || (alone && !c->object) ||
        (alone && c->object && c->collider->isTrigger() != !c->object->hasContactResponse());
    if (reattach) {
      Detach(*c);
      if (c->shapeDirty) BuildShape(*c);
      if (owner) {
        if (c->shape) {
          c->body = owner;
          owner->members.push_back(c);
          // Members keep their join order, so compound children and queries stay stable.
          std::sort(
              owner->members.begin(), owner->members.end(),
              [](const Collider::Impl* a, const Collider::Impl* b) { return a->seq < b->seq; });
          owner->compoundDirty = true;
          Queue(owner);
        }
      } else {
        AttachStandalone(*c);
      }
    } else if (c->body) {
      c->body->childPoseDirty = true;
      Queue(c->body);
    } else {
      PlaceStandalone(*c);
    }
  }
  dirtyColliders_.clear();
  for (size_t i = 0; i < dirtyBodies_.size(); ++i) {
    Rigidbody::Impl* b = dirtyBodies_[i];
    if (b->dead) continue;
    b->queued = false;
    if (b->compoundDirty)
      RebuildCompound(*b);
    else if (b->childPoseDirty)
      UpdateChildPoses(*b);
    if (b->settingsDirty) ApplyBodySettings(*b);
    if (b->poseDirty && PoseCanWait(*b)) {
      if (!b->poseWaited) {
        b->poseWaited = true;  // poseDirty stays set for when it matters
        // Asleep, Bullet neither tracks its kinematic motion nor refreshes its bounds.
        b->body->forceActivationState(ISLAND_SLEEPING);
      }
      continue;
    }
    if (b->poseDirty || b->poseWaited) TeleportBody(*b);
    if (!b->inWorld) {
      const bool fresh = true;
      AddBodyToWorld(*b);
      if (fresh && b->rb->isKinematic()) {
        // Bullet works out a kinematic body's velocity from its last pose: a body that joins
        // starts at rest where it is, not moving from where it was last (or from the origin).
        b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
      } else if (fresh) {
        b->body->setLinearVelocity(ToBt(PhysicsAccess::pendingVelocity(*b->rb)));
        b->body->setAngularVelocity(ToBt(PhysicsAccess::pendingAngularVelocity(*b->rb)));
        PhysicsAccess::pendingVelocity(*b->rb) = Vector3::zero();
        PhysicsAccess::pendingAngularVelocity(*b->rb) = Vector3::zero();
      }
    }
    world_->updateSingleAabb(b->body.get());
  }
  dirtyBodies_.clear();
  if (jointsDirty_) BindJoints();
  deadColliders_.clear();
  deadBodies_.clear();
  syncing_ = false;
}

// ---------------------------------------------------------------------------------------
// Step

void PhysicsWorld::FixedStep(float h) {
  if (h <= 0) return;
  RefreshLayers();
  Sync();
  for (auto& b : bodies_) {
    if (b->inWorld && !b->rb->isKinematic())
      drawn_.BeforeStep(b->rb->transform());
    else
      drawn_.Forget(b->rb->transform());
  }
  // Requested moves take effect now.
  for (auto& b : bodies_) {
    if (!b->hasMovePosition && !b->hasMoveRotation) continue;
    const Transform& t = b->rb->transform();
    const Vector3 p = b->hasMovePosition ? b->movePosition : t.position();
    const Quaternion q = (b->hasMoveRotation ? b->moveRotation : t.rotation()).normalized();
    const btTransform f = ToBt(p + q * ToMm(b->comLocal), q);
    b->body->setWorldTransform(f);
    if (!b->rb->isKinematic()) {
      b->body->setInterpolationWorldTransform(f);
      b->body->activate(true);
    }
    world_->updateSingleAabb(b->body.get());
  }
  for (VehicleController* v : vehicles_) VehicleControllerAccess::Ensure(*v, *this);
  // A joint between two kinematic bodies (a living creature's limbs) has nothing to solve:
  // it sits out the step, and still holds.
  for (auto& j : joints_)
    if (j->constraint && j->a && j->b)
      j->constraint->setEnabled(!(j->a->kinematic() && j->b->kinematic()));
  SweepBeforeStep();
  world_->stepSimulation(h, 0, h);
  SweepAfterStep();
  world_->updateAabbs();
  WriteBack();
  for (auto& b : bodies_)
    if (b->inWorld && !b->rb->isKinematic()) drawn_.AfterStep(b->rb->transform());
  for (VehicleController* v : vehicles_)
    if (VehicleControllerAccess::impl(*v)) VehicleControllerAccess::AfterStep(*v, h);
}

void PhysicsWorld::WriteBack() {
  std::vector<std::pair<int, Rigidbody::Impl*>> list;
  for (auto& b : bodies_) {
    if (!b->inWorld) continue;
    const bool moved = b->hasMovePosition || b->hasMoveRotation;
    if (!moved && (b->rb->isKinematic() || !b->body->isActive())) continue;
    int depth = 0;
    for (const Transform* t = b->rb->transform().parent(); t; t = t->parent()) ++depth;
    list.emplace_back(depth, b.get());
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  inWriteBack_ = true;
  for (auto& [d, b] : list) b->writingBack = true;
  for (auto& [d, b] : list) {
    const btTransform& f = b->body->getWorldTransform();
    const Quaternion q = ToMm(f.getRotation()).normalized();
    const Vector3 p = ToMm(f.getOrigin()) - q * ToMm(b->comLocal);
    b->rb->transform().SetPositionAndRotation(p, q);
  }
  for (auto& [d, b] : list) {
    b->writingBack = false;
    b->hasMovePosition = b->hasMoveRotation = false;
  }
  for (auto& b : bodies_) b->writingBack = false;
  inWriteBack_ = false;
}

Physics& InstallPhysics(Engine& engine) {
  auto& w = engine.AddService<Physics>(std::make_unique<PhysicsWorld>(engine));
  engine.AlsoProvide<PhysicsWorld>(&w);
  engine.AlsoProvide<DrawnPoses>(&w.drawnPoses());
  return w;
}

}  // namespace mm::platform
