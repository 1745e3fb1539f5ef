#pragma once
// The road-graph content of one chunk of the global frame.

#include <memory>
#include <vector>

#include "world/RoadPoint.h"
#include "world/RoadSegment.h"
#include "world/Vector3d.h"

namespace mm {

class RoadChunk {
 public:
  explicit RoadChunk(const Vector3d& pos);

  Vector3d chunkPosition;
  // Shared: one point or segment may also sit in other chunks.
  std::vector<std::shared_ptr<RoadPoint>> points;
  std::vector<std::shared_ptr<RoadSegment>> segments;
  bool generated = false;
};

}  // namespace mm
