#include "world/RoadPoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mm {
namespace {

using PointPtr = std::shared_ptr<RoadPoint>;

// The live points a connection list names, in order; a gone point shows as null.
std::vector<RoadPoint*> Listed(const RoadPoint& p) {
  std::vector<RoadPoint*> out;
  for (const auto& w : p.connections) out.push_back(w.lock().get());
  return out;
}

PointPtr Make(double x) {
  return std::make_shared<RoadPoint>(Vector3d(x, 0, 0));
}

TEST(RoadPointTest, StartsAtItsPositionWithNoConnections) {
  auto p = std::make_shared<RoadPoint>(Vector3d(1e12, -2, 3.5));
  EXPECT_TRUE(p->globalPosition.Equals(Vector3d(1e12, -2, 3.5)));
  EXPECT_TRUE(p->connections.empty());
}

TEST(RoadPointTest, ConnectTo) {
  using List = std::vector<int>;  // indices into the three points a, b, c
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> joins;  // (from, to) in call order
    List a, b, c;
  } cases[] = {
      {"joins both ways", {{0, 1}}, {1}, {0}, {}},
      {"twice for the same pair keeps one entry each", {{0, 1}, {0, 1}}, {1}, {0}, {}},
      {"back the other way changes nothing", {{0, 1}, {1, 0}}, {1}, {0}, {}},
      {"a point joined to itself lists itself once", {{0, 0}}, {0}, {}, {}},
      {"joining order is kept", {{0, 1}, {0, 2}}, {1, 2}, {0}, {0}},
      {"the other side keeps its own order", {{1, 2}, {0, 2}}, {2}, {2}, {1, 0}},
      {"a ring", {{0, 1}, {1, 2}, {2, 0}}, {1, 2}, {0, 2}, {1, 0}},
  };
  for (const auto& c : cases) {
    PointPtr pts[] = {Make(0), Make(1), Make(2)};
    for (auto [from, to] : c.joins) pts[from]->ConnectTo(pts[to]);
    const List* want[] = {&c.a, &c.b, &c.c};
    for (int i = 0; i < 3; ++i) {
      std::vector<RoadPoint*> expected;
      for (int k : *want[i]) expected.push_back(pts[k].get());
      EXPECT_EQ(Listed(*pts[i]), expected) << c.name << ": point " << i;
    }
  }
}

TEST(RoadPointTest, OnlyTheMissingSideIsAppended) {
  PointPtr a = Make(0), b = Make(1), c = Make(2);
  // b already lists a (and c), but a does not list b.
  b->connections.push_back(c);
  b->connections.push_back(a);
  a->ConnectTo(b);
  EXPECT_EQ(Listed(*a), (std::vector<RoadPoint*>{b.get()}));
  EXPECT_EQ(Listed(*b), (std::vector<RoadPoint*>{c.get(), a.get()}));
}

TEST(RoadPointTest, ConnectionsDoNotKeepPointsAlive) {
  PointPtr a = Make(0);
  std::weak_ptr<RoadPoint> gone;
  {
    PointPtr b = Make(1);
    a->ConnectTo(b);
    b->ConnectTo(b);
    gone = b;
  }
  EXPECT_TRUE(gone.expired());
  ASSERT_EQ(a->connections.size(), 1u);
  EXPECT_EQ(a->connections[0].lock(), nullptr);
  // A new point is not mistaken for the gone one.
  PointPtr c = Make(2);
  a->ConnectTo(c);
  EXPECT_EQ(Listed(*a), (std::vector<RoadPoint*>{nullptr, c.get()}));
}

TEST(RoadPointTest, MisuseChangesNothing) {
  PointPtr a = Make(0);
  a->ConnectTo(nullptr);
  EXPECT_TRUE(a->connections.empty());
  // A point that no shared_ptr holds cannot be listed by others.
  RoadPoint loose(Vector3d(5, 5, 5));
  EXPECT_THROW(loose.ConnectTo(a), std::bad_weak_ptr);
  EXPECT_TRUE(loose.connections.empty());
  EXPECT_TRUE(a->connections.empty());
}

}  // namespace
}  // namespace mm
