// Exact ray and sphere tests against collider shapes, in each shape's own frame.
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace mm::platform::geometry {

namespace {

btVector3 AxisVector(int axis) {
  btVector3 a(0, 0, 0);
  a[axis] = 1;
  return a;
}

// Squared distance from p to the segment [-h, h] along the axis.
btScalar SegmentDistanceSq(const btVector3& p, int axis, btScalar h) {
  // Clamping finds the nearest point on the segment: with axis 1, h = 2 and p = (3, 5, 0), q is
  // (0, 2, 0) and the result is 9 + 9 = 18.
  btVector3 q(0, 0, 0);
  q[axis] = std::clamp(p[axis], -h, h);
  return (p - q).length2();
}

// First hit of a ray on a sphere from outside; false when it misses or starts inside.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r,
               btScalar& t) {
  const btVector3 m = o - c;
  // The quadratic is solved as t² + 2bt + cc = 0, which holds only while d has unit length. From o
  // = (-5, 0, 0) along +x at a unit sphere on the origin, b = -5, cc = 24 and disc = 1, so t = 4.
  const btScalar b = m.dot(d);
  const btScalar cc = m.length2() - r * r;
  if (cc < 0) return false;
  const btScalar disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  // A negative root means the sphere lies behind the ray's start.
  return t >= 0;
}

// Keeps the nearest triangle hit by a mesh ray. Bullet takes the returned fraction as its new
// limit, so triangles farther along are dropped early. The starting value of 2 lies beyond the 0
// to 1 range of real hits, which is how RayShape recognises a miss.
struct MeshRay : btTriangleRaycastCallback {
  MeshRay(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, 0) {}
  btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override {
    if (fraction < best) {
      best = fraction;
      bestNormal = normal;
    }
    return fraction;
  }
  btScalar best = 2;
  btVector3 bestNormal{0, 1, 0};
};

// Records whether a triangle comes within the radius of center; center and r2 (the radius squared)
// must be set before the walk. The callback cannot stop Bullet's walk, so once found is set the
// remaining triangles are just skipped cheaply.
struct MeshSphere : btTriangleCallback {
  btVector3 center;
  btScalar r2;
  bool found = false;
  void processTriangle(btVector3* tri, int, int) override {
    if (found) return;
    if ((ClosestOnTriangle(center, tri[0], tri[1], tri[2]) - center).length2() <= r2) found = true;
  }
};

}  // namespace

// Closest point on triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
  // The dot products place p against the corners and edges in turn, and each match returns at
  // once, so the final weighted sum is reached only when p projects inside the face.
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // A non-positive vc puts p on the outer side of edge ab. With a = (0, 0, 0), b = (4, 0, 0), c =
  // (0, 4, 0) and p = (1, -2, 0), d1 = 4, d3 = -12 and vc = -128, so the result is a + ab * 4/16 =
  // (1, 0, 0).
  const btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const btScalar sum = va + vb + vc;
  if (sum == 0) return a;  // degenerate triangle
  const btScalar denom = 1 / sum;
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Takes o and d in the shape's own frame, with d of unit length so that t is a distance. The
// normal comes back in that same frame, and t and normal are written only when the result is true.
bool RayShape(const Collider::Impl& c, const btVector3& o, const btVector3& d, float maxT, float& t,
              btVector3& normal) {
  switch (c.kind) {
    case Collider::Impl::Box: {
      const btVector3& e = c.halfExtents;
      // The ray is in the box while it is between all three pairs of faces: from the latest entry
      // to the earliest exit. For half extents of 1, o = (-3, 0.5, 0) and d = (1, 0, 0), x gives 2
      // and 4, y and z set no bound, and the hit is t = 2 with normal (-1, 0, 0).
      btScalar tEnter = -BT_LARGE_FLOAT, tExit = BT_LARGE_FLOAT;
      int axis = -1;
      btScalar sign = 1;
      bool inside = true;
      for (int i = 0; i < 3; ++i) {
        // The comparison includes the faces, so a ray starting exactly on a face and heading
        // inwards still hits at t = 0.
        if (o[i] <= -e[i] || o[i] >= e[i]) inside = false;
        // A ray parallel to these faces would divide by nearly zero. It either misses for its
        // whole length or is not limited by this axis.
        if (std::abs(d[i]) < btScalar(1e-12)) {
          if (o[i] < -e[i] || o[i] > e[i]) return false;
          continue;
        }
        btScalar t1 = (-e[i] - o[i]) / d[i], t2 = (e[i] - o[i]) / d[i];
        btScalar s = -1;  // the face met first faces the ray
        if (t1 > t2) {
          std::swap(t1, t2);
          s = 1;
        }
        if (t1 > tEnter) {
          tEnter = t1;
          axis = i;
          sign = s;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
      }
      if (inside || axis < 0 || tEnter < 0 || tEnter > maxT) return false;
      t = tEnter;
      normal = btVector3(0, 0, 0);
      normal[axis] = sign;
      return true;
    }
    case Collider::Impl::Sphere: {
      btScalar tt;
      if (!RaySphere(o, d, btVector3(0, 0, 0), c.radius, tt) || tt > maxT) return false;
      t = tt;
      normal = (o + d * tt) / c.radius;
      return true;
    }
    case Collider::Impl::Capsule: {
      const btScalar r = c.radius, h = c.halfSegment;
      // Covers the whole capsule, since the side test below does not itself reject a start inside.
      if (SegmentDistanceSq(o, c.axis, h) < r * r) return false;
      const btVector3 A = AxisVector(c.axis);
      btScalar best = BT_LARGE_FLOAT;
      btVector3 bestN(0, 1, 0);
      // The side.
      const btVector3 op = o - A * o.dot(A), dp = d - A * d.dot(A);
      // Without their axis parts, op and dp reduce the side to a circle test. dp is no longer of
      // unit length, so the quadratic keeps its factor a; when a is about zero the ray runs along
      // the axis and can only meet the caps.
      const btScalar a = dp.length2();
      if (a > btScalar(1e-12)) {
        const btScalar b = op.dot(dp), cc = op.length2() - r * r;
        const btScalar disc = b * b - a * cc;
        if (disc >= 0) {
          const btScalar tt = (-b - std::sqrt(disc)) / a;
          const btVector3 p = o + d * tt;
          // The side solution is for an endless cylinder, so hits past the segment's ends are left
          // to the caps.
          if (tt >= 0 && std::abs(p.dot(A)) <= h) {
            best = tt;
            bestN = (p - A * p.dot(A)) / r;
          }
        }
      }
      // The caps.
      for (btScalar s : {-h, h}) {
        btScalar tt;
        // Whole spheres can stand in for the half caps: a ray reaching a sphere's inner half has
        // already crossed the capsule's surface, and the smaller t wins.
        if (RaySphere(o, d, A * s, r, tt) && tt < best) {
          best = tt;
          bestN = (o + d * tt - A * s) / r;
        }
      }
      if (best > maxT) return false;
      t = best;
      normal = bestN;
      return true;
    }
    case Collider::Impl::Mesh: {
      // A shared tree is in the mesh's own units: the ray goes in unscaled, and the
      // fraction along it is the same in both.
      auto* mesh =
          c.meshTree ? c.meshTree->tree.get() : static_cast<btBvhTriangleMeshShape*>(c.shape.get());
      if (!mesh || !c.shape) return false;
      const btVector3& k = c.meshScale;
      const btVector3 from = o / k, to = (o + d * maxT) / k;
      MeshRay cb(from, to);
      mesh->performRaycast(&cb, from, to);
      if (cb.best > 1) return false;
      // The segment is maxT long, so a fraction of 0.25 with maxT = 20 is a distance of 5.
      t = cb.best * maxT;
      // Normals scale by the inverse of the mesh scale; multiplying by it would tilt them off the
      // surface when the axes differ.
      normal = (cb.bestNormal / k).normalized();
      if (normal.dot(d) > 0) normal = -normal;  // both faces are solid: face the ray
      return true;
    }
  }
  return false;
}

// Overlap test with center in the shape's frame; touching counts as overlap in each branch.
bool SphereShape(const Collider::Impl& c, const btVector3& center, float r) {
  switch (c.kind) {
    case Collider::Impl::Box: {
      const btVector3& e = c.halfExtents;
      btVector3 q(std::clamp(center.x(), -e.x(), e.x()), std::clamp(center.y(), -e.y(), e.y()),
                  std::clamp(center.z(), -e.z(), e.z()));
      return (center - q).length2() <= btScalar(r) * r;
    }
    case Collider::Impl::Sphere: {
      // Growing the shape by r turns the test into one for a point, here and for the capsule.
      const btScalar s = c.radius + r;
      return center.length2() <= s * s;
    }
    case Collider::Impl::Capsule: {
      const btScalar s = c.radius + r;
      return SegmentDistanceSq(center, c.axis, c.halfSegment) <= s * s;
    }
    case Collider::Impl::Mesh: {
      // Own tree or a scaled shared one: either hands over triangles in the shape frame.
      auto* mesh = static_cast<btConcaveShape*>(c.shape.get());
      if (!mesh) return false;
      MeshSphere cb;
      cb.center = center;
      cb.r2 = btScalar(r) * r;
      // This box only preselects triangles. Its corners reach farther than r, so MeshSphere still
      // measures the exact distance.
      const btVector3 ext(r, r, r);
      mesh->processAllTriangles(&cb, center - ext, center + ext);
      return cb.found;
    }
  }
  return false;
}

}  // namespace mm::platform::geometry
