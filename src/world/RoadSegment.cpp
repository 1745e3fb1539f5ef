/*
 * Moves both point handles in, so the segment shares ownership of its two ends.
 */
#include "world/RoadSegment.h"

#include <utility>

namespace mm {

RoadSegment::RoadSegment(std::shared_ptr<RoadPoint> start, std::shared_ptr<RoadPoint> end,
                         bool mainRoad)
    : startPoint(std::move(start)), endPoint(std::move(end)), isMainRoad(mainRoad) {}

}  // namespace mm
