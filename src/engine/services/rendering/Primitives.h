#pragma once
// Simple meshes built in code, centred on their origin unless said otherwise, with normals
// and uvs, and faces wound clockwise seen from outside (see Mesh.h).
#include "core/Mesh.h"

namespace mm::primitives {

// A box of the given size.
MeshRef MakeBox(Vector3 size = Vector3::one());
// A flat, up-facing rectangle on the x-z plane, split into `subdivisions` × `subdivisions`
// cells (at least 1); uvs run 0..1 over it.
MeshRef MakePlane(Vector2 size = {10, 10}, int subdivisions = 1);
// An upright cylinder along y, closed at both ends (segments at least 3).
MeshRef MakeCylinder(float radius = 0.5f, float height = 2, int segments = 16);
// An upright cone along y, base at -height/2, tip at +height/2 (segments at least 3).
MeshRef MakeCone(float radius = 0.5f, float height = 1, int segments = 16);
// A sphere (segments around at least 3, rings top to bottom at least 2).
MeshRef MakeSphere(float radius = 0.5f, int segments = 16, int rings = 12);
// An upright capsule along y of total height `height` (at least 2 × radius).
MeshRef MakeCapsule(float radius = 0.5f, float height = 2, int segments = 16, int rings = 8);
// A single up-facing quad (a camera picture, a decal): MakePlane with one cell.
inline MeshRef MakeQuad(Vector2 size = {1, 1}) {
  return MakePlane(size, 1);
}

}  // namespace mm::primitives
