// The physics world's queries: ray casts and sphere overlaps, broad phase then exact tests.
#include <algorithm>

#include "engine/physics/PhysicsWorld.h"

namespace mm::platform {

namespace {

// Marked for destruction (itself, its object or a parent): gone at the end of the frame, so
// queries no longer see it.
bool Dying(const Collider& c) {
  return c.pendingDestroy() || c.gameObject().pendingDestroyInHierarchy();
}

// Only gathers the objects whose boxes the ray meets; the exact tests run after the tree walk has
// ended. A body appears here once, as one object, however many colliders it has.
struct RayCandidates : btBroadphaseRayCallback {
  std::vector<btCollisionObject*> objects;
  bool process(const btBroadphaseProxy* p) override {
    objects.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
    return true;
  }
};

struct AabbCandidates : btBroadphaseAabbCallback {
  std::vector<btCollisionObject*> objects;
  bool process(const btBroadphaseProxy* p) override {
    objects.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
    return true;
  }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction,
                                                float maxDistance, unsigned layerMask,
                                                QueryTriggers triggers) {
  // Written as a negated comparison so that a NaN distance is turned away too.
  if (layerMask == 0 || !(maxDistance > 0)) return std::nullopt;
  const Vector3 d = direction.normalized();
  if (d == Vector3::zero()) return std::nullopt;
  Sync();
  RayFilter f;
  f.layerMask = layerMask;
  f.hitTriggers = TriggerWanted(triggers);
  // The direction must be a unit vector, so that t along the ray is a distance. The cap turns an
  // infinite maxDistance, which passes the check above, into a finite end point.
  return RaycastInternal(ToBt(origin), ToBt(d), std::min(maxDistance, 1e6f), f);
}

std::optional<RaycastHit> PhysicsWorld::RaycastInternal(const btVector3& from, const btVector3& dir,
                                                        float maxDistance,
                                                        const RayFilter& filter) {
  RayCandidates cb;
  // The broad phase excludes boxes that the ray only touches: reach a little further.
  const float reach = maxDistance * (1 + 1e-5f) + 1e-3f;
  // For a maxDistance of 100 the reach is about 100.002. The surplus only widens the candidate
  // search: bestT below still starts at maxDistance, so no hit beyond it is reported.
  const btVector3 to = from + dir * reach;
  // Bullet's tree walk reads these fields from the callback, so they must be filled before
  // rayTest. A zero component gets a huge inverse instead of a division by zero.
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  cb.m_lambda_max = reach;
  broadphase_->rayTest(from, to, cb);
  RaycastHit best;
  Collider* bestCollider = nullptr;
  std::uint64_t bestSeq = 0;
  float bestT = maxDistance;
  bool found = false;
  auto test = [&](Collider::Impl* c) {
    // A collider can be without a shape, for example a mesh that has no usable triangle.
    if (!c || c->dead || !c->shape) return;
    const Collider& col = *c->collider;
    if (!(filter.layerMask & Layers::Bit(col.gameObject().layer))) return;
    if (Dying(col)) return;
    if (col.isTrigger() && !filter.hitTriggers) return;
    // The caller's filter runs after the cheap checks and before the geometry, so it sees only
    // colliders that already passed layer and trigger.
    if (filter.accept && !filter.accept(col)) return;
    const btTransform frame = c->WorldFrame();
    const btVector3 lo = frame.invXform(from);
    // The basis is a pure rotation, so its transpose is its inverse and the direction keeps unit
    // length. The t found in the shape's frame therefore holds in the world as well.
    const btVector3 ld = frame.getBasis().transpose() * dir;
    float t;
    btVector3 n;
    // Passing bestT as the limit lets each hit shorten the ray for the shapes tested after it.
    if (!geometry::RayShape(*c, lo, ld, bestT, t, n)) return;
    // On equal distances the collider that joined first wins, so the result doesn't depend on
    // broad phase order: of seq 4 and seq 9, both at 2.5, seq 4 is kept whichever is tested first.
    if (found && (t > bestT || (t == bestT && c->seq > bestSeq))) return;
    bestT = t;
    bestSeq = c->seq;
    bestCollider = c->collider;
    best.distance = t;
    best.point = ToMm(from + dir * t);
    best.normal = ToMm(frame.getBasis() * n).normalized();
    found = true;
  };
  for (btCollisionObject* o : cb.objects) {
    if (Collider::Impl* c = AsCollider(o)) {
      test(c);
    } else if (Rigidbody::Impl* b = AsBody(o)) {
      for (Collider::Impl* m : b->members) test(m);
    }
  }
  if (!found) return std::nullopt;
  best.collider = bestCollider;
  return best;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, unsigned layerMask,
                                                   QueryTriggers triggers) {
  std::vector<Collider*> out;
  // A radius of zero is allowed and asks which shapes touch the point; a negative or NaN radius
  // gives an empty result.
  if (layerMask == 0 || !(radius >= 0)) return out;
  Sync();
  const bool hitTriggers = TriggerWanted(triggers);
  const btVector3 c = ToBt(center);
  std::vector<Collider::Impl*> hits;
  auto test = [&](Collider::Impl* ci) {
    if (!ci || ci->dead || !ci->shape) return;
    const Collider& col = *ci->collider;
    if (!(layerMask & Layers::Bit(col.gameObject().layer))) return;
    if (Dying(col)) return;
    if (col.isTrigger() && !hitTriggers) return;
    const btVector3 local = ci->WorldFrame().invXform(c);
    if (geometry::SphereShape(*ci, local, radius)) hits.push_back(ci);
  };
  // A mask with few colliders behind it: test them all, as the broad phase would have found
  // every one that can overlap.
  RefreshLayers();
  // Counting stops once the total passes the limit. Lists of 20 and 12 make 32 and are tested
  // directly; 20 and 15 make 35 and go to the broad phase. The counts are right only after
  // RefreshLayers has moved colliders to their current layers.
  size_t listed = 0;
  for (int l = 0; l < Layers::Count && listed <= kFewColliders; ++l)
    if (layerMask & Layers::Bit(l)) listed += layerLists_[l].size();
  if (listed <= kFewColliders) {
    // The lists hold live colliders even when their body is out of the world. Skipping those keeps
    // this branch's answer the same as the broad phase's.
    for (int l = 0; l < Layers::Count; ++l)
      if (layerMask & Layers::Bit(l))
        for (Collider::Impl* ci : layerLists_[l])
          if (InBroadphase(*ci)) test(ci);
  } else {
    // The padding grows with the distance from the origin because float rounding does: radius 2 at
    // 1000 units out gives about 2.011. The exact test still uses the plain radius.
    const float pad = radius + 1e-3f + 1e-5f * c.length();
    const btVector3 ext(pad, pad, pad);
    AabbCandidates cb;
    broadphase_->aabbTest(c - ext, c + ext, cb);
    for (btCollisionObject* o : cb.objects) {
      if (Collider::Impl* ci = AsCollider(o)) {
        test(ci);
      } else if (Rigidbody::Impl* b = AsBody(o)) {
        for (Collider::Impl* m : b->members) test(m);
      }
    }
  }
  // Join order makes the result the same whichever branch found the hits.
  std::sort(hits.begin(), hits.end(),
            [](const Collider::Impl* a, const Collider::Impl* b) { return a->seq < b->seq; });
  out.reserve(hits.size());
  for (Collider::Impl* h : hits) out.push_back(h->collider);
  return out;
}

}  // namespace mm::platform
