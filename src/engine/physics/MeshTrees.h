#pragma once
// Collision trees of triangle meshes, shared by every mesh collider that uses the same mesh.
// Ground tiles are copies of a few templates: each mesh's tree is built once, from the mesh
// as it is, and each collider wraps it in its own scale. A tree is kept while its mesh lives,
// so a template whose last copy was unloaded does not build its tree again for the next one.
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Mesh.h"

namespace mm::platform {

// One mesh's triangles (broken triangles left out) and their tree, in the mesh's own units.
struct SharedMeshTree {
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::unique_ptr<btBvhTriangleMeshShape> tree;  // null for a mesh without triangles
};

class MeshTreeCache {
 public:
  // The tree of the mesh at its current version: the one already built while the mesh lives,
  // else a new one.
  std::shared_ptr<SharedMeshTree> Get(const MeshRef& mesh);
  // Trees built so far (for tests and benchmarks).
  std::size_t builds() const { return builds_; }
  // Trees the cache itself still holds (those of meshes alive at the last Get).
  std::size_t held() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Mesh> mesh;  // the key's owner: an address reused by a new mesh is not it
    unsigned long long version = 0;
    std::shared_ptr<SharedMeshTree> tree;
  };
  std::unordered_map<const Mesh*, Entry> entries_;
  std::size_t builds_ = 0;
};

// Whether a scale can wrap a shared tree (no axis squashed flat).
bool ScaleWrapsTree(const btVector3& scale);

}  // namespace mm::platform
