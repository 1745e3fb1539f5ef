// Capsule against one mesh triangle: exact closest points, one contact. Bullet's general
// search (GJK) costs several times more for the same answer, and a creature's body on the
// sand meets a few triangles in every step. A segment that passes through the triangle (a
// capsule sunk to its core) is left to Bullet's own algorithm.
#include "engine/physics/CapsuleContacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <memory>

#include "engine/physics/PhysicsWorld.h"

namespace mm::platform {

namespace {

struct CapsuleTriangleCreateFunc : btCollisionAlgorithmCreateFunc {
  explicit CapsuleTriangleCreateFunc(btCollisionAlgorithmCreateFunc* fallback)
      : fallback(fallback) {}
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;
  btCollisionAlgorithmCreateFunc* fallback;  // serves the sunk case
};

void Closest(const btVector3& p0, const btVector3& p1, const btVector3& a, const btVector3& b,
             const btVector3& c, btVector3& onSegment, btVector3& onTriangle);

// Closest points of the segments [p1, q1] and [p2, q2].
void SegmentSegment(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                    const btVector3& q2, btVector3& c1, btVector3& c2) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  const btScalar eps = 1e-12f;
  btScalar s = 0, t = 0;
  if (a <= eps && e <= eps) {
    c1 = p1;
    c2 = p2;
    return;
  }
  if (a <= eps) {
    t = std::clamp<btScalar>(f / e, 0, 1);
  } else {
    const btScalar c = d1.dot(r);
    if (e <= eps) {
      s = std::clamp<btScalar>(-c / a, 0, 1);
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > eps ? std::clamp<btScalar>((b * f - c * e) / denom, 0, 1) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp<btScalar>(-c / a, 0, 1);
      } else if (t > 1) {
        t = 1;
        s = std::clamp<btScalar>((b - c) / a, 0, 1);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// The algorithm for one capsule and one triangle, made afresh for each triangle by the
// mesh's own algorithm, which holds the contact manifold.
class CapsuleTriangleAlgorithm : public btCollisionAlgorithm {
 public:
  CapsuleTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                           btCollisionAlgorithmCreateFunc* fallback, bool swapped)
      : btCollisionAlgorithm(ci), fallback_(fallback), swapped_(swapped) {}

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                        btManifoldResult* out) override {
    const btCollisionObjectWrapper* capWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* triWrap = swapped_ ? body0 : body1;
    const auto* cap = static_cast<const btCapsuleShape*>(capWrap->getCollisionShape());
    const auto* tri = static_cast<const btTriangleShape*>(triWrap->getCollisionShape());
    const btTransform& ct = capWrap->getWorldTransform();
    const btTransform& tt = triWrap->getWorldTransform();
    btVector3 axis(0, 0, 0);
    axis[cap->getUpAxis()] = cap->getHalfHeight();
    const btVector3 p0 = ct(axis), p1 = ct(-axis);
    const btVector3 a = tt(tri->m_vertices1[0]), b = tt(tri->m_vertices1[1]),
                    c = tt(tri->m_vertices1[2]);
    btVector3 onSegment, onTriangle;
    Closest(p0, p1, a, b, c, onSegment, onTriangle);
    const btVector3 gap = onSegment - onTriangle;
    const btScalar dist2 = gap.length2();
    const btScalar radius = cap->getRadius(), triMargin = tri->getMargin();
    btPersistentManifold* manifold = out->getPersistentManifold();
    if (!manifold) return;  // a mesh's algorithm always hands one down
    const btScalar reach = radius + triMargin + manifold->getContactBreakingThreshold();
    if (dist2 > reach * reach) return;
    if (dist2 < 1e-10f) {
      // Sunk to the core: no direction to push it out by; Bullet's own search finds one.
      Fallback(body0, body1, info, out);
      return;
    }
    const btScalar dist = btSqrt(dist2);
    const btVector3 n = gap / dist;  // from the triangle to the capsule
    const btScalar depth = dist - radius - triMargin;
    // The manifold result takes the normal on its second shape and the point on it.
    if (!swapped_)
      out->addContactPoint(n, onTriangle + n * triMargin, depth);
    else
      out->addContactPoint(-n, onSegment - n * radius, depth);
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  // The manifold belongs to the mesh's algorithm, which lists it.
  void getAllContactManifolds(btManifoldArray&) override {}

 private:
  void Fallback(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                const btDispatcherInfo& info, btManifoldResult* out) {
    btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
    ci.m_manifold = out->getPersistentManifold();
    btCollisionAlgorithm* algo = fallback_->CreateCollisionAlgorithm(ci, body0, body1);
    if (!algo) return;
    algo->processCollision(body0, body1, info, out);
    algo->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(algo);
  }

  btCollisionAlgorithmCreateFunc* fallback_;
  bool swapped_;
};

void Closest(const btVector3& p0, const btVector3& p1, const btVector3& a, const btVector3& b,
             const btVector3& c, btVector3& onSegment, btVector3& onTriangle) {
  const btVector3 n = (b - a).cross(c - a);
  const bool flat = n.length2() <= 1e-20f;  // no area: a segment or a point, its edges say all
  if (!flat) {
    // Through the face: the crossing is both points.
    const btScalar d0 = n.dot(p0 - a), d1 = n.dot(p1 - a);
    if ((d0 <= 0 && d1 >= 0) || (d0 >= 0 && d1 <= 0)) {
      const btScalar den = d0 - d1;
      const btVector3 x = den != 0 ? p0 + (p1 - p0) * (d0 / den) : p0;
      const btVector3 on = geometry::ClosestOnTriangle(x, a, b, c);
      if ((on - x).length2() <= 1e-12f) {
        onSegment = onTriangle = x;
        return;
      }
    }
  }
  // Otherwise the nearest pair has an end of the segment or an edge of the triangle in it.
  btScalar best = BT_LARGE_FLOAT;
  auto consider = [&](const btVector3& s, const btVector3& t) {
    const btScalar d = (s - t).length2();
    if (d < best) {
      best = d;
      onSegment = s;
      onTriangle = t;
    }
  };
  if (!flat) {
    consider(p0, geometry::ClosestOnTriangle(p0, a, b, c));
    consider(p1, geometry::ClosestOnTriangle(p1, a, b, c));
  }
  const btVector3* v[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    btVector3 s, t;
    SegmentSegment(p0, p1, *v[i], *v[(i + 1) % 3], s, t);
    consider(s, t);
  }
}

btCollisionAlgorithm* CapsuleTriangleCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper*,
    const btCollisionObjectWrapper*) {
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleTriangleAlgorithm));
  return new (mem) CapsuleTriangleAlgorithm(ci, fallback, m_swapped);
}

}  // namespace

std::unique_ptr<btCollisionAlgorithmCreateFunc> MakeCapsuleTriangleFunc(
    btCollisionAlgorithmCreateFunc* fallback, bool swapped) {
  auto f = std::make_unique<CapsuleTriangleCreateFunc>(fallback);
  f->m_swapped = swapped;
  return f;
}

void SegmentTriangleClosest(Vector3 p0, Vector3 p1, Vector3 a, Vector3 b, Vector3 c,
                            Vector3& onSegment, Vector3& onTriangle) {
  btVector3 s, t;
  Closest(ToBt(p0), ToBt(p1), ToBt(a), ToBt(b), ToBt(c), s, t);
  onSegment = ToMm(s);
  onTriangle = ToMm(t);
}

void SetExactCapsuleContacts(Engine& engine, bool exact) {
  if (auto* w = dynamic_cast<PhysicsWorld*>(engine.Get<Physics>()))
    w->SetExactCapsuleContacts(exact);
}

}  // namespace mm::platform
