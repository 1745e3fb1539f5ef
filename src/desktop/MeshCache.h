#pragma once
// GPU copies of the engine's meshes: uploaded on first draw, again when a mesh's version
// changes, and released once the mesh itself is gone.
//
// A large indexed mesh (a ground tile) is cut into clusters, squares of its two widest axes
// with their own bounds, so a view draws only the parts it sees: the software rasteriser
// pays for every triangle it is given, seen or not.
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "core/Mesh.h"
#include "desktop/GlLoader.h"

namespace mm::desktop {

struct GpuMesh {
  // A run of the index buffer and the local bounds of its triangles.
  struct Cluster {
    GLsizei first = 0, count = 0;  // in indices
    Bounds bounds;
  };

  std::weak_ptr<Mesh> source;
  unsigned long long version = ~0ull;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  bool indexed = false;
  Bounds bounds;                  // local, from the vertices
  std::vector<Cluster> clusters;  // in index order; empty: drawn whole
};

class MeshCache {
 public:
  MeshCache() = default;
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // Indexed meshes of at least this many triangles are cut into clusters (0: never).
  static constexpr int kClusterTriangles = 1024;

  // The GPU copy of `mesh`, uploaded now when it is new or changed.
  GpuMesh* Upload(const MeshRef& mesh);
  // Meshes uploaded from now on are cut into clusters from this many triangles (0: never).
  void SetClusterTriangles(int triangles) { clusterTriangles_ = triangles; }
  // Frees the copies of meshes that no longer exist.
  void Sweep();
  // Frees every copy (the GL context is about to go).
  void Release();
  int size() const { return static_cast<int>(meshes_.size()); }

 private:
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  int clusterTriangles_ = kClusterTriangles;
};

}  // namespace mm::desktop
