#pragma once
// Geometry of a road: a smooth ribbon through the markers (a Catmull-Rom curve, so bends are
// rounded), with sloped verges down to the ground and lane markings in vertex colours.
#include <cstddef>
#include <deque>

#include "core/Mesh.h"
#include "platform/RoadMesh.h"

namespace mm::roadmesh {

// One cross-section of the ribbon: a point on the centre line and the unit vector to the
// right of the road there (horizontal).
struct Section {
  Vector3 centre;
  Vector3 right;
  float along = 0;  // metres along the road from the first segment's start, for uvs
};

// Direction of the curve at marker i: half the chord between its neighbours, or the chord to
// its only neighbour at an end. Zero for a lone marker.
Vector3 MarkerTangent(const std::deque<Vector3>& markers, std::size_t i);

// Meshes of the segments [firstSegment, endSegment) (segment s runs from marker s to s + 1),
// with vertices relative to `origin`. `segmentId` is the stable number of firstSegment, so
// the lane-marking uvs line up from chunk to chunk. Segments too short to have a direction
// are left out. Both meshes are cleared first; neither is marked changed.
void BuildRibbon(const platform::RoadType& type, const std::deque<Vector3>& markers,
                 std::size_t firstSegment, std::size_t endSegment, long long segmentId,
                 Vector3 origin, Mesh& render, Mesh& collider);

}  // namespace mm::roadmesh
