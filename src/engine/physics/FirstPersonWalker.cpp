#include "platform/Walker.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "platform/Input.h"

namespace mm::platform {

namespace {

constexpr float kSkin = 0.01f;  // distance kept from surfaces so that sweeps start free

// What blocks the walker: solid colliders outside its own tree, on layers its layer collides
// with; light dynamic bodies are pushed instead.
bool Blocks(const btCollisionObject* o, const Transform& self, const PhysicsWorld& world, int layer,
            float pushMassLimit) {
  if (!o->hasContactResponse()) return false;
  if (Collider::Impl* c = PhysicsWorld::AsCollider(o)) {
    const Collider& col = *c->collider;
    if (col.transform().IsChildOf(&self)) return false;
    return world.LayersCollide(layer, col.gameObject().layer);
  }
  if (Rigidbody::Impl* b = PhysicsWorld::AsBody(o)) {
    const Rigidbody& rb = *b->rb;
    if (rb.transform().IsChildOf(&self)) return false;
    if (!rb.isKinematic() && rb.mass() < pushMassLimit) return false;
    return world.LayersCollide(layer, rb.gameObject().layer);
  }
  return false;
}

struct Sweep : btCollisionWorld::ConvexResultCallback {
  Sweep(const Transform& s, const PhysicsWorld& w, int l, float push, const btVector3& d)
      : self(s), world(w), layer(l), pushLimit(push), dir(d) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return Blocks(static_cast<btCollisionObject*>(p->m_clientObject), self, world, layer,
                  pushLimit);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we are moving away from (or along) do not stop us.
    if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      normal = n;
    }
    return m_closestHitFraction;
  }
  const Transform& self;
  const PhysicsWorld& world;
  int layer;
  float pushLimit;
  btVector3 dir;
  btVector3 normal{0, 1, 0};
};

struct Penetration : btCollisionWorld::ContactResultCallback {
  Penetration(const btCollisionObject* me, const Transform& s, const PhysicsWorld& w, int l,
              float push)
      : self(me), selfT(s), world(w), layer(l), pushLimit(push) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return Blocks(static_cast<btCollisionObject*>(p->m_clientObject), selfT, world, layer,
                  pushLimit);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const btScalar d = cp.getDistance();
    if (d >= -1e-3f) return 0;
    // The normal on B points from B towards A.
    const btVector3 n =
        a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push += n * (-d);
    ++count;
    return 0;
  }
  const btCollisionObject* self;
  const Transform& selfT;
  const PhysicsWorld& world;
  int layer;
  float pushLimit;
  btVector3 push{0, 0, 0};
  int count = 0;
};

}  // namespace

struct FirstPersonWalker::Impl {
  // Sweeps the capsule from feet position `from` by `motion`; the distance travelled before a
  // hit (or the whole length), and the hit normal.
  static bool Cast(FirstPersonWalker& w, PhysicsWorld& world, const btConvexShape& shape,
                   float centerUp, const btVector3& from, const btVector3& motion, float& dist,
                   btVector3& normal) {
    const btScalar len = motion.length();
    dist = len;
    if (len < 1e-6f) return false;
    const btVector3 dir = motion / len;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from + btVector3(0, centerUp, 0));
    b.setOrigin(from + motion + btVector3(0, centerUp, 0));
    Sweep cb(w.transform(), world, w.gameObject().layer, w.pushMassLimit, dir);
    world.dynamicsWorld().convexSweepTest(&shape, a, b, cb, 0);
    if (!cb.hasHit()) return false;
    dist = cb.m_closestHitFraction * len;
    normal = cb.normal.normalized();
    return true;
  }
};

FirstPersonWalker::~FirstPersonWalker() = default;

void FirstPersonWalker::OnCreate() {
  if (!gameObject().GetComponent<CapsuleCollider>())
    gameObject().AddComponent<CapsuleCollider>(Vector3{0, height * 0.5f, 0}, radius, height);
  Rigidbody* rb = gameObject().GetComponent<Rigidbody>();
  if (!rb) rb = &gameObject().AddComponent<Rigidbody>(80.0f);
  rb->SetKinematic(true);
  if (GameObject* cam = cameraPivot.get()) {
    float e = cam->transform().localEulerAngles().x;
    if (e > 180) e -= 360;
    pitch_ = std::clamp(-e, minPitch, maxPitch);
  }
}

void FirstPersonWalker::OnDisable() {
  verticalSpeed_ = 0;
  velocity_ = Vector3::zero();
}

void FirstPersonWalker::Teleport(Vector3 feet) {
  transform().SetPosition(feet);
  verticalSpeed_ = 0;
  velocity_ = Vector3::zero();
}

void FirstPersonWalker::Update() {
  Input* input = engine().Get<Input>();
  float h = 0, v = 0;
  if (input) {
    // Look: yaw turns the body about world up, pitch tilts the camera.
    const Vector2 look = input->lookDelta();
    if (look.x != 0)
      transform().SetRotation(Quaternion::AngleAxis(look.x * lookSensitivity, Vector3::up()) *
                              transform().rotation());
    pitch_ = std::clamp(pitch_ + look.y * lookSensitivity, minPitch, maxPitch);
    h = std::clamp(input->GetAxis(Axes::Horizontal), -1.0f, 1.0f);
    v = std::clamp(input->GetAxis(Axes::Vertical), -1.0f, 1.0f);
  }
  if (GameObject* cam = cameraPivot.get())
    cam->transform().SetLocalRotation(Quaternion::Euler(-pitch_, 0, 0));

  const float dt = engine().deltaTime();
  if (dt <= 0) return;
  PhysicsWorld* world = engine().Get<PhysicsWorld>();
  CapsuleCollider* cap = gameObject().GetComponent<CapsuleCollider>();
  const Vector3 start = transform().position();

  // Wished horizontal motion in the body's frame.
  Vector3 fwd = transform().forward(), right = transform().right();
  fwd.y = 0;
  right.y = 0;
  fwd = fwd.normalized();
  right = right.normalized();
  Vector3 wish = right * h + fwd * v;
  if (wish.magnitude() > 1) wish = wish.normalized();
  const Vector3 move = wish * (walkSpeed * dt);
  const float g = world ? -world->gravity().y : 9.81f;

  if (!world || !cap) {
    // Without physics the walker walks on its current plane.
    transform().SetPosition(start + move);
    velocity_ = move / dt;
    return;
  }
  world->Sync();

  // The capsule for sweeps, a little slimmer than the collider so that it starts free.
  const Vector3 s = transform().lossyScale();
  const float r =
      std::max(0.05f, std::abs(cap->radius()) * std::max(std::abs(s.x), std::abs(s.z)) - kSkin);
  const float fullH = std::abs(cap->height()) * std::abs(s.y);
  const float cyl = std::max(0.0f, fullH - 2 * (r + kSkin));
  btCapsuleShape shape(r, cyl);
  const float centerUp = cap->center().y * std::abs(s.y);

  btVector3 pos = ToBt(start);

  // Out of anything we were put into (a prop placed on us, a door closing).
  {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    for (int i = 0; i < 3; ++i) {
      btTransform t = btTransform::getIdentity();
      t.setOrigin(pos + btVector3(0, centerUp, 0));
      probe.setWorldTransform(t);
      Penetration pen(&probe, transform(), *world, gameObject().layer, pushMassLimit);
      world->dynamicsWorld().contactTest(&probe, pen);
      if (!pen.count) break;
      pos += pen.push / static_cast<btScalar>(pen.count);
    }
  }

  const bool wasGrounded = grounded_;
  float dist;
  btVector3 n;
  float upMoved = 0;
  const btVector3 horiz = ToBt(move);
  if (horiz.length2() > 1e-12f) {
    // Step up, slide along what is in the way, then come back down.
    // Resting on an edge too steep to stand on (the rim of a step, a lip where a mesh ends
    // above a hollow) still lets the walker step up: else it is wedged there for good.
    if ((wasGrounded || supported_) && stepOffset > 0) {
      Impl::Cast(*this, *world, shape, centerUp, pos, btVector3(0, stepOffset, 0), dist, n);
      upMoved = std::max(0.0f, dist - kSkin);
      pos.setY(pos.y() + upMoved);
    }
    btVector3 remaining = horiz;
    const float cosSlope = std::cos(slopeLimit * kDeg2Rad);
    for (int iter = 0; iter < 4 && remaining.length2() > 1e-10f; ++iter) {
      const btScalar len = remaining.length();
      if (!Impl::Cast(*this, *world, shape, centerUp, pos, remaining, dist, n)) {
        pos += remaining;
        break;
      }
      const btVector3 dir = remaining / len;
      pos += dir * std::max(0.0f, dist - kSkin);
      remaining = dir * (len - dist);
      // Walls (and slopes too steep to walk) take away the part of the motion into them.
      btVector3 wall = n;
      if (n.y() < cosSlope) wall.setY(0);
      if (wall.length2() < 1e-8f) break;
      wall.normalize();
      remaining -= wall * remaining.dot(wall);
      remaining.setY(0);
    }
  }

  // Gravity and the way down.
  if (wasGrounded)
    verticalSpeed_ = 0;
  else
    verticalSpeed_ = std::max(verticalSpeed_ - g * dt, -maxFallSpeed);
  const float fall = std::max(0.0f, -verticalSpeed_) * dt;
  const float snap = wasGrounded ? stepOffset : 0.0f;
  const float down = upMoved + snap + fall + kSkin;
  const float cosSlope = std::cos(slopeLimit * kDeg2Rad);
  if (Impl::Cast(*this, *world, shape, centerUp, pos, btVector3(0, -down, 0), dist, n)) {
    pos.setY(pos.y() - std::max(0.0f, dist - kSkin));
    grounded_ = n.y() >= cosSlope;
    supported_ = dist <= kSkin * 2;
    if (grounded_) verticalSpeed_ = 0;
  } else {
    pos.setY(pos.y() - (upMoved + fall));
    grounded_ = false;
    supported_ = false;
  }

  const Vector3 end = ToMm(pos);
  transform().SetPosition(end);
  velocity_ = (end - start) / dt;
}

}  // namespace mm::platform
