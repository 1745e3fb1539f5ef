#pragma once
// A stretch of road between two graph points.

#include <memory>
#include <vector>

#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "world/RoadPoint.h"

namespace mm {

class RoadSegment {
 public:
  // Does not join the two points; that is RoadPoint::ConnectTo's job.
  RoadSegment(std::shared_ptr<RoadPoint> start, std::shared_ptr<RoadPoint> end, bool mainRoad);

  std::shared_ptr<RoadPoint> startPoint;
  std::shared_ptr<RoadPoint> endPoint;
  // Engine positions of the path between the two ends.
  std::vector<Vector3> pathPoints;
  // The scene object built for the segment, if any; reads empty once it is destroyed.
  Ref<GameObject> roadObject;
  bool isMainRoad;
};

}  // namespace mm
