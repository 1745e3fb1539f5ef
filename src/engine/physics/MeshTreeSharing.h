#pragma once
// Sharing of mesh colliders' collision trees, as tests and benchmarks reach it (no Bullet
// types here).
#include <cstddef>

namespace mm {
class Engine;
}

namespace mm::platform {

// Trees built so far by the engine's physics world (0 without one).
std::size_t MeshTreeBuilds(Engine& engine);
// Trees the world keeps for meshes that were alive at its last tree look-up.
std::size_t MeshTreesHeld(Engine& engine);
// On by default. Off: each mesh collider built from then on makes its own tree from a
// scaled copy of its mesh, as a reference to compare with.
void SetShareMeshTrees(Engine& engine, bool share);

}  // namespace mm::platform
