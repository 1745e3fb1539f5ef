#pragma once
// Triangle meshes shared by renderers, mesh colliders and the road builder.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"

namespace mm {

struct Mesh {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // one per vertex, or empty (the renderer then computes flat ones)
  std::vector<Vector2> uvs;      // one per vertex, or empty
  std::vector<Color> colors;     // one per vertex, or empty (white)
  std::vector<std::uint32_t> indices;  // triangles, three per face, clockwise seen from outside
  Bounds bounds;                       // local bounds; kept by RecalculateBounds
  // Counts every change a builder announces through MarkChanged; GPU copies compare it.
  unsigned long long version = 0;

  void RecalculateBounds();
  void RecalculateNormals();  // smooth normals from the faces
  void MarkChanged() {
    ++version;
    ++changesEverywhere_;
  }
  // Counts MarkChanged on every mesh: lets a cache of many meshes skip its scan while no
  // mesh at all has changed.
  static unsigned long long changesEverywhere() { return changesEverywhere_.load(); }
  void Clear();

 private:
  static inline std::atomic<unsigned long long> changesEverywhere_{0};
};
using MeshRef = std::shared_ptr<Mesh>;

}  // namespace mm
