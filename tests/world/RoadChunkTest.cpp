/*
 * Pins down two properties of a road chunk: a new one keeps its given position and holds nothing,
 * and neighbouring chunks refer to the same point and segment objects instead of copies.
 */
#include "world/RoadChunk.h"

#include <gtest/gtest.h>

#include <memory>

namespace mm {
namespace {

TEST(RoadChunkTest, StartsEmptyAndNotGenerated) {
  RoadChunk c(Vector3d(-100, 0, 200));
  EXPECT_TRUE(c.chunkPosition.Equals(Vector3d(-100, 0, 200)));
  EXPECT_TRUE(c.points.empty());
  EXPECT_TRUE(c.segments.empty());
  EXPECT_FALSE(c.generated);
}

TEST(RoadChunkTest, PointsAndSegmentsAreSharedBetweenChunks) {
  RoadChunk left(Vector3d(0, 0, 0)), right(Vector3d(100, 0, 0));
  auto edge = std::make_shared<RoadPoint>(Vector3d(100, 0, 50));
  auto inner = std::make_shared<RoadPoint>(Vector3d(50, 0, 50));
  auto seg = std::make_shared<RoadSegment>(inner, edge, true);
  left.points = {inner, edge};
  left.segments.push_back(seg);
  right.points.push_back(edge);
  right.segments.push_back(seg);
  // Changed through the test's own pointer; the left chunk must see the new height.
  edge->globalPosition.y = 3;
  EXPECT_EQ(left.points[1]->globalPosition.y, 3);
  EXPECT_EQ(right.segments[0]->endPoint.get(), edge.get());
  EXPECT_EQ(edge.use_count(), 4);  // here, both chunks and the segment
}

}  // namespace
}  // namespace mm
