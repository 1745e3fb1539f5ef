/*
 * Checks that a road segment stores its two ends and its main-road flag without linking the
 * points, and that its road object reference reads false after that object is destroyed.
 */
#include "world/RoadSegment.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/TestSupport.h"

namespace mm {
namespace {

TEST(RoadSegmentTest, HoldsItsEndsWithoutJoiningThem) {
  auto a = std::make_shared<RoadPoint>(Vector3d(0, 0, 0));
  auto b = std::make_shared<RoadPoint>(Vector3d(0, 0, 50));
  for (bool mainRoad : {true, false}) {
    RoadSegment s(a, b, mainRoad);
    EXPECT_EQ(s.startPoint, a);
    EXPECT_EQ(s.endPoint, b);
    EXPECT_EQ(s.isMainRoad, mainRoad);
    EXPECT_TRUE(s.pathPoints.empty());
    EXPECT_FALSE(s.roadObject);
  }
  // Both passes built a segment over these same two points, so a join by either shows here.
  EXPECT_TRUE(a->connections.empty());
  EXPECT_TRUE(b->connections.empty());
}

TEST(RoadSegmentTest, RoadObjectReadsMissingOnceDestroyed) {
  test::TestEngine t;
  auto a = std::make_shared<RoadPoint>(Vector3d(0, 0, 0));
  RoadSegment s(a, a, true);
  GameObject& road = t->CreateObject("Road segment");
  s.roadObject = &road;
  EXPECT_EQ(s.roadObject.get(), &road);
  t->Destroy(&road);
  t->Tick(0.02f);
  EXPECT_FALSE(s.roadObject);
}

}  // namespace
}  // namespace mm
