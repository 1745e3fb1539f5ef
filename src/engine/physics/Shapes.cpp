// Collider shapes: Bullet shapes built from each collider's settings and world scale.
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldHelpers.h"

namespace mm::platform {

// Works from the sizes BuildShape stored, which include the scale, so the shape must have been
// built first. A capsule is a cylinder plus one whole sphere: radius 0.5 and halfSegment 0.5 give
// about 1.309. A mesh counts as 0.
float ShapeVolume(const Collider::Impl& c) {
  switch (c.kind) {
    case Collider::Impl::Box:
      return 8 * c.halfExtents.x() * c.halfExtents.y() * c.halfExtents.z();
    case Collider::Impl::Sphere:
      return 4.0f / 3.0f * kPi * c.radius * c.radius * c.radius;
    case Collider::Impl::Capsule:
      return kPi * c.radius * c.radius * (2 * c.halfSegment + 4.0f / 3.0f * c.radius);
    case Collider::Impl::Mesh:
      return 0;
  }
  return 0;
}

// Fills in the exact sizes the queries test against and the Bullet shape from the same numbers, so
// both must change together. It can leave the collider with no shape, which callers have to
// expect.
void PhysicsWorld::BuildShape(Collider::Impl& c) {
  c.shapeDirty = false;
  const Transform& t = c.collider->transform();
  const Vector3 s = Abs(t.lossyScale());
  c.bakedScale = s;
  std::unique_ptr<btCollisionShape> shape;
  switch (c.kind) {
    case Collider::Impl::Box: {
      auto& box = static_cast<BoxCollider&>(*c.collider);
      const Vector3 he = Abs(Vector3::Scale(box.size(), s)) * 0.5f;
      // The floor keeps a flat box solid: size (2, 0, 2) at scale 1 gives half extents (1, 0.0001,
      // 1).
      c.halfExtents =
          btVector3(std::max(he.x, 1e-4f), std::max(he.y, 1e-4f), std::max(he.z, 1e-4f));
      auto b = std::make_unique<btBoxShape>(c.halfExtents);
      // Bullet rounds box edges by the margin; keep it small against the box, yet not so
      // small on thin boxes that their contacts with a ground mesh fall back to the deep
      // penetration solver, which can push a small box rolling on the road through it.
      const float minHalf = std::min({c.halfExtents.x(), c.halfExtents.y(), c.halfExtents.z()});
      // A thinnest half extent of 0.5 gets the full 0.04, one of 0.05 gets 0.025; the two limits
      // meet at 0.08.
      b->setMargin(std::min(0.04f, 0.5f * minHalf));
      shape = std::move(b);
      break;
    }
    case Collider::Impl::Sphere: {
      auto& sp = static_cast<SphereCollider&>(*c.collider);
      // A sphere can't be stretched, so the largest axis scale applies to the whole of it: radius
      // 0.5 at scale (1, 3, 2) becomes 1.5.
      c.radius = std::max(std::abs(sp.radius()) * std::max({s.x, s.y, s.z}), 1e-4f);
      shape = std::make_unique<btSphereShape>(c.radius);
      break;
    }
    case Collider::Impl::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(*c.collider);
      const int a = static_cast<int>(cap.axis());
      // The height follows the scale along the capsule's axis, the radius the larger scale of the
      // two axes across it.
      const float sa = a == 0 ? s.x : a == 1 ? s.y : s.z;
      const float so = a == 0   ? std::max(s.y, s.z)
                       : a == 1 ? std::max(s.x, s.z)
                                : std::max(s.x, s.y);
      c.axis = a;
      c.radius = std::max(std::abs(cap.radius()) * so, 1e-4f);
      // The collider's height includes both caps, while Bullet wants the distance between the cap
      // centres. Height 2 with radius 0.5 leaves a half segment of 0.5; height 0.8 with the same
      // radius would go negative and is clamped to 0, which makes a sphere.
      c.halfSegment = std::max(0.0f, std::abs(cap.height()) * sa * 0.5f - c.radius);
      const float h = 2 * c.halfSegment;
      if (a == 0)
        shape = std::make_unique<btCapsuleShapeX>(c.radius, h);
      else if (a == 2)
        shape = std::make_unique<btCapsuleShapeZ>(c.radius, h);
      else
        shape = std::make_unique<btCapsuleShape>(c.radius, h);
      break;
    }
    case Collider::Impl::Mesh: {
      auto& mc = static_cast<MeshCollider&>(*c.collider);
      const Mesh* m = mc.mesh().get();
      c.meshPtr = m;
      c.meshVersion = m ? m->version : 0;
      // The previous shape is still in c.shape and may point at this data, so nothing may use it
      // from here until it is replaced at the end.
      c.vertices.clear();
      c.indices.clear();
      c.meshInterface.reset();
      c.meshTree.reset();
      c.meshScale = btVector3(1, 1, 1);
      const btVector3 k = ToBt(s);
      if (m && shareMeshTrees_ && ScaleWrapsTree(k)) {
        // Tiles are copies of a few meshes: one tree per mesh, scaled per collider.
        c.meshTree = meshTrees_.Get(mc.mesh());
        // The scaled shape keeps only a raw pointer to the tree; the shared pointer in c.meshTree
        // keeps the tree alive for it. Without a tree the collider ends up with no shape.
        if (c.meshTree->tree) {
          c.meshScale = k;
          shape = std::make_unique<btScaledBvhTriangleMeshShape>(c.meshTree->tree.get(), k);
        }
        break;
      }
      if (m) {
        c.vertices.reserve(m->vertices.size() * 3);
        // Here the scale goes into the copied vertices, so meshScale stays at 1 and must not be
        // applied again.
        for (const Vector3& v : m->vertices) {
          c.vertices.push_back(v.x * s.x);
          c.vertices.push_back(v.y * s.y);
          c.vertices.push_back(v.z * s.z);
        }
        const size_t n = m->vertices.size();
        // Leftover indices that don't fill a triangle are dropped: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
          const auto a = m->indices[i], b = m->indices[i + 1], d = m->indices[i + 2];
          if (a >= n || b >= n || d >= n) continue;  // a broken triangle is skipped
          c.indices.push_back(static_cast<int>(a));
          c.indices.push_back(static_cast<int>(b));
          c.indices.push_back(static_cast<int>(d));
        }
      }
      if (!c.indices.empty()) {
        // Bullet doesn't copy these arrays, it reads them through the pointers given here. The two
        // vectors must not be resized or changed while the shape is in use.
        c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(c.indices.size() / 3), c.indices.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(c.vertices.size() / 3),
            c.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true);
      }
      break;
    }
  }
  // Ties the Bullet shape back to its collider's record, which must therefore stay at the same
  // address while the shape exists.
  if (shape) shape->setUserPointer(&c);
  // The old shape goes only after nothing in Bullet points at it (see Detach).
  c.shape = std::move(shape);
}

// The centre goes through the full transform, scale included, but the frame itself carries only
// position and rotation because the shape already has the scale in its sizes. Centre (0, 1, 0) on
// an unrotated object at (5, 0, 0) with scale 2 gives (5, 2, 0).
btTransform PhysicsWorld::ShapeFrameFromTransform(const Collider::Impl& c) const {
  const Transform& t = c.collider->transform();
  Vector3 center = Vector3::zero();
  switch (c.kind) {
    case Collider::Impl::Box:
      center = static_cast<const BoxCollider&>(*c.collider).center();
      break;
    case Collider::Impl::Sphere:
      center = static_cast<const SphereCollider&>(*c.collider).center();
      break;
    case Collider::Impl::Capsule:
      center = static_cast<const CapsuleCollider&>(*c.collider).center();
      break;
    // Mesh vertices are already relative to the object's origin, so the centre stays zero.
    case Collider::Impl::Mesh:
      break;
  }
  return ToBt(t.TransformPoint(center), t.rotation());
}

}  // namespace mm::platform
