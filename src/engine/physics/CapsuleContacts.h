#pragma once
// Contacts between a capsule and a mesh triangle from their exact closest points, as tests
// reach them (no Bullet types here; the world registers the algorithm itself).
#include "core/Math.h"

namespace mm {
class Engine;
}

namespace mm::platform {

// Closest points of the segment [p0, p1] and the triangle (a, b, c); one point of the
// crossing when the segment passes through the triangle.
void SegmentTriangleClosest(Vector3 p0, Vector3 p1, Vector3 a, Vector3 b, Vector3 c,
                            Vector3& onSegment, Vector3& onTriangle);
// On by default. Off: Bullet's general search for capsules too, as a reference to compare with.
void SetExactCapsuleContacts(Engine& engine, bool exact);

}  // namespace mm::platform
