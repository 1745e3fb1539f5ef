#pragma once
// The game's procedural models: desert ground, cactuses, rocks, the car and the buildings.
// Colours live in the vertex colours, so one mesh draws a whole multi-coloured model.
#include <cstdint>

#include "core/Math.h"
#include "core/Mesh.h"

namespace mm::models {

// Appends `src` to `dst` through `xform`, painting every vertex `color`.
void Append(Mesh& dst, const Mesh& src, const Matrix4& xform, Color color);
// Bounds and a change mark, shared as a mesh reference.
MeshRef Finish(Mesh&& m);

// A square of sand `size` metres wide centred on its origin, `cells` quads a side. Its
// edges lie flat at height 0 so neighbouring tiles meet without a seam; inside, broad
// hollows of soft dunes dip at most `depth` metres below, never above, so the road (laid at
// height 0) never sinks into the sand. Each variant has its own dunes and colour patches.
MeshRef MakeSandTile(float size, int cells, float depth, std::uint32_t variant);
// Height of MakeSandTile's surface at local (x, z).
float SandTileHeight(float size, float depth, std::uint32_t variant, float x, float z);

// How finely round parts are cut for a model seen from afar.
inline constexpr float kFarDetail = 0.45f;

// A saguaro: trunk and two arms, about 4.5 m tall, its base buried half a metre. `detail`
// scales how many sides its round parts have (1 full; kFarDetail for a distant stand-in).
MeshRef MakeCactus(float detail = 1);

// A weathered sandstone rock roughly `size` across with banded layers; faces are flat
// shaded. Its base is buried so it sits on uneven sand.
MeshRef MakeRock(Vector3 size, std::uint32_t variant);

// A box whose top face is `topScale` times the bottom one and shifted by `topShift` on z:
// windscreens, cabins, roof lines.
MeshRef MakeTaperedBox(Vector3 size, Vector2 topScale, float topShift);

// The car's body and cabin in one mesh (origin at the body's centre; +z forward), and a
// wheel whose axle runs along x.
MeshRef MakeCarBody(Color paint);
MeshRef MakeWheel(float radius, float width);

}  // namespace mm::models
