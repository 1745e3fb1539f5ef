/*
 * Builds Bullet triangle trees from meshes and keeps them, so that colliders using the same mesh
 * can share one. A look-up first drops entries of dead meshes, then returns the kept tree or
 * builds a new one if the mesh's version has changed. The functions at the end reach this cache
 * through the engine's physics world.
 */
#include "engine/physics/MeshTrees.h"

#include "engine/physics/MeshTreeSharing.h"
#include "engine/physics/PhysicsWorld.h"

namespace mm::platform {

std::shared_ptr<SharedMeshTree> MeshTreeCache::Get(const MeshRef& mesh) {
  if (!mesh) return nullptr;
  // Let go of the trees of meshes that are gone (colliders still using one keep it), so
  // neither the map nor the memory grows with every mesh seen. Few meshes have colliders.
  std::erase_if(entries_, [](const auto& kv) { return kv.second.mesh.expired(); });
  // The key is a bare address that a later mesh may reuse, hence the purge above and the identity
  // check below.
  Entry& e = entries_[mesh.get()];
  // Editing a mesh without changing its version keeps returning the old tree.
  if (e.tree && e.mesh.lock() == mesh && e.version == mesh->version) return e.tree;

  auto t = std::make_shared<SharedMeshTree>();
  t->vertices.reserve(mesh->vertices.size() * 3);
  for (const Vector3& v : mesh->vertices) {
    t->vertices.push_back(v.x);
    t->vertices.push_back(v.y);
    t->vertices.push_back(v.z);
  }
  const size_t n = mesh->vertices.size();
  t->indices.reserve(mesh->indices.size());
  for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    const auto a = mesh->indices[i], b = mesh->indices[i + 1], d = mesh->indices[i + 2];
    if (a >= n || b >= n || d >= n) continue;  // a broken triangle is skipped
    t->indices.push_back(static_cast<int>(a));
    t->indices.push_back(static_cast<int>(b));
    t->indices.push_back(static_cast<int>(d));
  }
  // Bullet keeps pointers into these two arrays, so they must not be resized afterwards. With no
  // usable triangle, tree stays null, yet the result is still cached.
  if (!t->indices.empty()) {
    t->meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(t->indices.size() / 3), t->indices.data(),
        static_cast<int>(3 * sizeof(int)), static_cast<int>(t->vertices.size() / 3),
        t->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    t->tree = std::make_unique<btBvhTriangleMeshShape>(t->meshInterface.get(), true);
  }
  ++builds_;
  e.mesh = mesh;
  e.version = mesh->version;
  e.tree = t;
  return t;
}

// False for flat or mirrored scales, such as (1, -1, 1).
bool ScaleWrapsTree(const btVector3& s) {
  return s.x() > 1e-6f && s.y() > 1e-6f && s.z() > 1e-6f;
}

}  // namespace mm::platform

namespace mm::platform {

std::size_t MeshTreeBuilds(Engine& engine) {
  // The cast gives null both for no physics and for another implementation.
  auto* w = dynamic_cast<PhysicsWorld*>(engine.Get<Physics>());
  return w ? w->meshTrees().builds() : 0;
}

std::size_t MeshTreesHeld(Engine& engine) {
  auto* w = dynamic_cast<PhysicsWorld*>(engine.Get<Physics>());
  return w ? w->meshTrees().held() : 0;
}

void SetShareMeshTrees(Engine& engine, bool share) {
  if (auto* w = dynamic_cast<PhysicsWorld*>(engine.Get<Physics>())) w->SetShareMeshTrees(share);
}

}  // namespace mm::platform
