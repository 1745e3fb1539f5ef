#pragma once
// GPU copies of the engine's meshes: uploaded on first draw, again when a mesh's version
// changes, and released once the mesh itself is gone.
#include <memory>
#include <unordered_map>

#include "core/Math.h"
#include "core/Mesh.h"
#include "desktop/GlLoader.h"

namespace mm::desktop {

struct GpuMesh {
  std::weak_ptr<Mesh> source;
  unsigned long long version = ~0ull;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  bool indexed = false;
  Bounds bounds;  // local, from the vertices
};

class MeshCache {
 public:
  MeshCache() = default;
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The GPU copy of `mesh`, uploaded now when it is new or changed.
  GpuMesh* Upload(const MeshRef& mesh);
  // Frees the copies of meshes that no longer exist.
  void Sweep();
  // Frees every copy (the GL context is about to go).
  void Release();
  int size() const { return static_cast<int>(meshes_.size()); }

 private:
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
};

}  // namespace mm::desktop
