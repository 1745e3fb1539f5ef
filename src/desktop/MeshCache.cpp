/*
 * Turns engine meshes into vertex and index buffers, keyed by mesh address and refreshed when the
 * version differs. Upload filters the triangles, builds interleaved vertices, may regroup the
 * indices into clusters, and fills the buffers last, so the cluster ranges match what is on the
 * GPU. Weak references let Sweep find meshes that have died. Release has to run while the GL
 * context is alive, since the cache has no destructor that frees GL objects.
 */
#include "desktop/MeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mm::desktop {

namespace {

// One interleaved vertex of 36 bytes, with position at 0, normal at 12, colour at 24 and uv at 28.
// Upload describes this layout to GL through offsetof, so a new field also needs an attribute
// there.
struct Vertex {
  float p[3];
  float n[3];
  unsigned char c[4];
  float uv[2];
};

// Clamps first, so a colour above 1 saturates instead of wrapping round; 0.5 gives 127.5, which
// rounds to 128.
unsigned char ToByte(float v) {
  return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Sorts the triangles of `tris` into a k x k grid over the two widest axes of `b` (k from
// the triangle count, about 400 triangles a cluster) and returns the clusters in order.
std::vector<GpuMesh::Cluster> Cluster(std::vector<std::uint32_t>& tris,
                                      const std::vector<Vector3>& vertices, const Bounds& b) {
  const size_t n = tris.size() / 3;
  // With 10000 triangles, sqrt(10000 / 400) = 5 gives a 5 x 5 grid; the clamp holds the grid
  // between 4 and 64 cells.
  const int k =
      std::clamp(static_cast<int>(std::lround(std::sqrt(static_cast<double>(n) / 400))), 2, 8);
  const Vector3 size = b.size;
  const float extent[3] = {size.x, size.y, size.z};
  // The two widest axes.
  int a0 = 0, a1 = 1, least = 2;
  // For a ground tile of 100 x 5 x 100 the narrowest axis is y, so the grid runs over x and z.
  for (int i = 0; i < 3; ++i)
    if (extent[i] < extent[least]) least = i;
  a0 = least == 0 ? 1 : 0;
  a1 = least == 2 ? 1 : 2;
  const Vector3 mn = b.min();
  const float lo[3] = {mn.x, mn.y, mn.z};
  auto cell = [&](float v, int axis) {
    const float e = extent[axis];
    // A flat axis would divide by zero, so everything on it falls in cell 0.
    if (e <= 0) return 0;
    // A point on the upper edge computes to k, one past the last cell, and is clamped back to k -
    // 1.
    return std::clamp(static_cast<int>((v - lo[axis]) / e * static_cast<float>(k)), 0, k - 1);
  };
  auto coord = [](const Vector3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
  std::vector<int> of(n);
  // Counting sort: each cell's count goes one slot to the right, so the running sum turns the
  // array into start offsets. Cells holding 2, 0 and 3 triangles give 0, 2, 2, 5, and cell c spans
  // counts[c] to counts[c + 1].
  std::vector<size_t> counts(static_cast<size_t>(k * k) + 1, 0);
  for (size_t t = 0; t < n; ++t) {
    const Vector3 c =
        (vertices[tris[t * 3]] + vertices[tris[t * 3 + 1]] + vertices[tris[t * 3 + 2]]) *
        (1.0f / 3);
    of[t] = cell(coord(c, a0), a0) * k + cell(coord(c, a1), a1);
    ++counts[static_cast<size_t>(of[t]) + 1];
  }
  for (size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
  std::vector<std::uint32_t> sorted(tris.size());
  // A separate write cursor per cell, because counts must keep the starts for the cluster loop
  // below.
  std::vector<size_t> next(counts.begin(), counts.end() - 1);
  for (size_t t = 0; t < n; ++t) {
    const size_t at = next[static_cast<size_t>(of[t])]++;
    std::copy_n(&tris[t * 3], 3, &sorted[at * 3]);
  }
  tris.swap(sorted);
  std::vector<GpuMesh::Cluster> clusters;
  for (int c = 0; c < k * k; ++c) {
    const size_t begin = counts[static_cast<size_t>(c)], end = counts[static_cast<size_t>(c) + 1];
    if (begin == end) continue;
    // Measured from the corners, not the grid square: triangles are sorted by their centre and can
    // reach beyond their cell.
    Vector3 lo3 = vertices[tris[begin * 3]], hi3 = lo3;
    for (size_t i = begin * 3; i < end * 3; ++i) {
      lo3 = Vector3::Min(lo3, vertices[tris[i]]);
      hi3 = Vector3::Max(hi3, vertices[tris[i]]);
    }
    clusters.push_back({static_cast<GLsizei>(begin * 3), static_cast<GLsizei>((end - begin) * 3),
                        Bounds::FromMinMax(lo3, hi3)});
  }
  return clusters;
}

// Leaves the names in `m` as they are, so the entry must be discarded straight after, as Sweep and
// Release do.
void Free(GpuMesh& m) {
  if (m.vao) gl::DeleteVertexArrays(1, &m.vao);
  if (m.vbo) gl::DeleteBuffers(1, &m.vbo);
  if (m.ibo) gl::DeleteBuffers(1, &m.ibo);
}

}  // namespace

GpuMesh* MeshCache::Upload(const MeshRef& mesh) {
  // `mesh` must not be null. Map entries do not move when the table grows, so the returned pointer
  // holds until Sweep or Release removes the entry.
  GpuMesh& g = meshes_[mesh.get()];
  // Same address but a different mesh (the old one is gone): start over.
  if (g.source.expired() || g.source.lock() != mesh) {
    g.source = mesh;
    // Forces the refill below while keeping the old vao and buffers, which are reused.
    g.version = ~0ull;
  }
  if (g.version == mesh->version && g.vao) return &g;
  g.version = mesh->version;

  const Mesh& m = *mesh;
  const size_t nv = m.vertices.size();
  // An attribute list counts only when it has one entry per vertex; otherwise the defaults in
  // `make` apply, or flat normals when it is the normals that do not fit.
  const bool hasNormals = m.normals.size() == nv;
  const bool hasColors = m.colors.size() == nv;
  const bool hasUvs = m.uvs.size() == nv;
  // Triangles whose indices point outside the vertex list are dropped.
  std::vector<std::uint32_t> tris;
  tris.reserve(m.indices.size());
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    if (a < nv && b < nv && c < nv) tris.insert(tris.end(), {a, b, c});
  }
  auto make = [&](std::uint32_t i, const Vector3* flatNormal) {
    Vertex v{};
    const Vector3& p = m.vertices[i];
    v.p[0] = p.x, v.p[1] = p.y, v.p[2] = p.z;
    Vector3 n = flatNormal ? *flatNormal : (hasNormals ? m.normals[i] : Vector3::up());
    v.n[0] = n.x, v.n[1] = n.y, v.n[2] = n.z;
    Color c = hasColors ? m.colors[i] : Color::white();
    v.c[0] = ToByte(c.r), v.c[1] = ToByte(c.g), v.c[2] = ToByte(c.b), v.c[3] = ToByte(c.a);
    if (hasUvs) v.uv[0] = m.uvs[i].x, v.uv[1] = m.uvs[i].y;
    return v;
  };
  std::vector<Vertex> verts;
  if (hasNormals) {
    verts.reserve(nv);
    for (std::uint32_t i = 0; i < nv; ++i) verts.push_back(make(i, nullptr));
  } else {
    // Flat normals: every triangle gets its own corners.
    verts.reserve(tris.size());
    for (size_t t = 0; t < tris.size(); t += 3) {
      Vector3 a = m.vertices[tris[t]], b = m.vertices[tris[t + 1]], c = m.vertices[tris[t + 2]];
      // The direction follows the winding order, so reversed corners flip the normal.
      Vector3 n = Vector3::Cross(b - a, c - a).normalized();
      for (int k = 0; k < 3; ++k) verts.push_back(make(tris[t + k], &n));
    }
  }

  // Our own bounds, so a builder that forgot to recompute them is still drawn.
  Bounds b;
  if (nv) {
    Vector3 mn = m.vertices[0], mx = m.vertices[0];
    for (const Vector3& p : m.vertices) {
      mn = Vector3::Min(mn, p);
      mx = Vector3::Max(mx, p);
    }
    b = Bounds::FromMinMax(mn, mx);
  }
  g.bounds = b;
  g.clusters.clear();
  // Must come before the index upload, since Cluster reorders `tris`. At the default of 1024
  // triangles the limit is 3072 indices.
  if (hasNormals && clusterTriangles_ > 0 &&
      tris.size() >= static_cast<size_t>(clusterTriangles_) * 3)
    g.clusters = Cluster(tris, m.vertices, b);

  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
  }
  gl::BindVertexArray(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                 verts.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(Vertex);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, p)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, n)));
  gl::EnableVertexAttribArray(2);
  // GL_TRUE maps the bytes 0..255 back to 0..1 for the shader.
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, c)));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
  g.indexed = hasNormals;
  if (hasNormals) {
    // The element buffer binding is stored in the vertex array, so it is made while g.vao is
    // bound.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(tris.size() * sizeof(std::uint32_t)), tris.data(),
                   GL_STATIC_DRAW);
    g.count = static_cast<GLsizei>(tris.size());
  } else {
    g.count = static_cast<GLsizei>(verts.size());
  }
  gl::BindVertexArray(0);
  return &g;
}

void MeshCache::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      Free(it->second);
      // erase returns the following entry, so the loop advances without touching the removed one.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void MeshCache::Release() {
  for (auto& [key, m] : meshes_) Free(m);
  meshes_.clear();
}

}  // namespace mm::desktop
