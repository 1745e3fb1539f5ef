/*
 * Derives a mesh's bounds and normals from its vertex and index lists and empties it for reuse;
 * only Clear announces the change through MarkChanged.
 */
#include "core/Mesh.h"

namespace mm {

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const Vector3& v : vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3::zero());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Clockwise winding with y up, x right, z forward: (b - a) x (c - a) points outward.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // The cross product is left unnormalised: its length is twice the triangle's area, so larger
    // faces pull a shared vertex's normal harder.
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) {
    Vector3 u = n.normalized();
    // Vertices in no valid face, or whose face normals cancel out, point up.
    n = u == Vector3::zero() ? Vector3::up() : u;
  }
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uvs.clear();
  colors.clear();
  indices.clear();
  bounds = {};
  MarkChanged();
}

}  // namespace mm
