// The marker index must give exactly the answers of the whole-list walks it stands in for.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "world/RoadGenerator.h"
#include "world/RoadMarkerIndex.h"

namespace mm {
namespace {

using Nearest = RoadMarkerIndex::Nearest;

// What the gas-station search does with the walk: the nearest, unless it lies beyond `limit`.
Nearest WalkWithin(const std::deque<Vector3>& m, Vector3 p, float limit) {
  Nearest n = RoadMarkerIndex::WalkNearest(m, p);
  return n.index >= 0 && !(n.distance > limit) ? n : Nearest{};
}

void ExpectSame(const Nearest& a, const Nearest& b) {
  EXPECT_EQ(a.index, b.index);
  if (a.index >= 0 && b.index >= 0 && !std::isnan(a.distance)) {
    EXPECT_EQ(a.distance, b.distance);
  }
}

// A tangled road of `n` markers 50 m apart, grown at both ends like the generator's, with
// a few markers repeated on one spot.
std::deque<Vector3> TangledRoad(int n, std::uint32_t seed, RoadMarkerIndex* index) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0, 1);
  std::deque<Vector3> m{{3.5f, 0, -7.25f}};
  if (index) index->PushBack(m.front());
  float headAhead = 0, headBehind = kPi;
  while (static_cast<int>(m.size()) < n) {
    const bool ahead = u(rng) < 0.6f;
    float& h = ahead ? headAhead : headBehind;
    if (u(rng) > 0.5f) h += (u(rng) > 0.5f ? 1 : -1) * 30 * kDeg2Rad;
    const Vector3 last = ahead ? m.back() : m.front();
    Vector3 q =
        u(rng) < 0.01f ? last : Vector3{last.x + std::sin(h) * 50, 0, last.z + std::cos(h) * 50};
    if (ahead) {
      m.push_back(q);
      if (index) index->PushBack(q);
    } else {
      m.push_front(q);
      if (index) index->PushFront(q);
    }
  }
  return m;
}

TEST(RoadGeneratorIndex, AnswersLikeTheWalkOnALongRandomRoad) {
  RoadMarkerIndex index;
  const std::deque<Vector3> m = TangledRoad(20000, 99, &index);
  ASSERT_TRUE(index.InSyncWith(m));
  float x0 = m[0].x, x1 = m[0].x, z0 = m[0].z, z1 = m[0].z;
  for (const Vector3& v : m) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    z0 = std::min(z0, v.z);
    z1 = std::max(z1, v.z);
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> ux(x0 - 2000, x1 + 2000), uz(z0 - 2000, z1 + 2000);
  std::uniform_int_distribution<std::size_t> pick(0, m.size() - 1);
  const float inf = std::numeric_limits<float>::infinity();
  const float distances[] = {0, 0.5f, 15, 30, 50, 199.99f, 200, 600, 5000, 1e6f, inf, -1};
  const float limits[] = {inf, 600, 200, 0};
  for (int q = 0; q < 1500; ++q) {
    Vector3 p;
    switch (q % 4) {
      case 0:
        p = {ux(rng), 0, uz(rng)};
        break;
      case 1:
        p = m[pick(rng)];
        break;  // on a marker: ties with its repeats
      case 2: {
        const std::size_t i = pick(rng) % (m.size() - 1);
        p = (m[i] + m[i + 1]) * 0.5f;  // halfway between two markers
        break;
      }
      default:
        p = m[pick(rng)] + Vector3(ux(rng) * 1e-3f, 7, 15);
        break;
    }
    // One walk per point: some marker lies closer than d exactly when the nearest does.
    const Nearest walked = RoadMarkerIndex::WalkNearest(m, p);
    for (float d : distances)
      ASSERT_EQ(index.AnyCloserThan(m, p, d), walked.distance < d)
          << ToString(p) << " within " << d;
    for (float l : limits) {
      SCOPED_TRACE(ToString(p));
      ExpectSame(index.FindNearest(m, p, l), !(walked.distance > l) ? walked : Nearest{});
    }
  }
}

TEST(RoadGeneratorIndex, TiesGoToTheLowestIndex) {
  RoadMarkerIndex index;
  std::deque<Vector3> m;
  for (Vector3 v : {Vector3{0, 0, 20}, Vector3{0, 0, 10}, Vector3{10, 0, 0}, Vector3{0, 0, -10},
                    Vector3{0, 0, 10}}) {
    m.push_back(v);
    index.PushBack(v);
  }
  const Nearest n = index.FindNearest(m, {0, 0, 0});
  EXPECT_EQ(n.index, 1);
  EXPECT_EQ(n.distance, 10);
  // After an insert at the start every index moves up one; the tie still goes lowest.
  m.push_front({-10, 0, 0});
  index.PushFront(m.front());
  EXPECT_EQ(index.FindNearest(m, {0, 0, 0}).index, 0);
  EXPECT_EQ(index.FindNearest(m, {0, 0, 0.5f}).index, 2);
}

TEST(RoadGeneratorIndex, NumbersThatAreNotFiniteAnswerLikeTheWalk) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  RoadMarkerIndex index;
  std::deque<Vector3> m = TangledRoad(500, 3, &index);
  for (Vector3 p :
       {Vector3{nan, 0, 0}, Vector3{inf, 0, 5}, Vector3{-inf, 0, -inf}, Vector3{3e9f, 0, 0}}) {
    EXPECT_EQ(index.AnyCloserThan(m, p, 100), RoadMarkerIndex::WalkAnyCloserThan(m, p, 100));
    ExpectSame(index.FindNearest(m, p, 600), WalkWithin(m, p, 600));
  }
  // A marker that is not a number: the walk keeps marker 0 when its own distance is NaN.
  m.push_front({nan, 0, nan});
  index.PushFront(m.front());
  ExpectSame(index.FindNearest(m, m[10], 600), WalkWithin(m, m[10], 600));
  EXPECT_EQ(index.FindNearest(m, m[10]).index, 0);
  EXPECT_EQ(index.AnyCloserThan(m, m[10], 1), true);
}

TEST(RoadGeneratorIndex, TheGeneratorAnswersFromItsIndexAsTheWalkWould) {
  test::WorldEngine w(31);
  Engine& e = w.engine();
  GameObject& p = e.CreateObject("Player");
  GameObject& o = test::Inactive(e, "Road Generator");
  RoadGenerator& g = o.AddComponent<RoadGenerator>();
  g.player = Ref<GameObject>(p);
  o.SetActive(true);
  // Drive to one end and then to the other, so the list grows at both.
  for (int i = 0; i < 150; ++i) {
    p.transform().SetPosition(g.roadMarkers[static_cast<std::size_t>(g.activeEndIndex)]);
    e.Tick(1.0f / 60);
  }
  for (int i = 0; i < 150; ++i) {
    p.transform().SetPosition(g.roadMarkers[static_cast<std::size_t>(g.activeStartIndex)]);
    e.Tick(1.0f / 60);
  }
  ASSERT_GT(g.roadMarkers.size(), 500u);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> off(-400, 400);
  std::uniform_int_distribution<std::size_t> pick(0, g.roadMarkers.size() - 1);
  for (int q = 0; q < 3000; ++q) {
    const Vector3 pt = g.roadMarkers[pick(rng)] + Vector3(off(rng), 0, off(rng));
    for (float d : {15.0f, 30.0f, 50.0f})
      ASSERT_EQ(g.IsPointOnRoad(pt, d), RoadMarkerIndex::WalkAnyCloserThan(g.roadMarkers, pt, d));
    ExpectSame(g.FindNearestMarker(pt, 600), WalkWithin(g.roadMarkers, pt, 600));
  }
  // A list changed behind the generator's back is indexed again before it is asked.
  g.roadMarkers.push_back({1e5f, 0, 1e5f});
  EXPECT_TRUE(g.IsPointOnRoad({1e5f, 0, 1e5f + 1}, 2));
  EXPECT_EQ(g.FindNearestMarker({1e5f, 0, 1e5f}).index, static_cast<int>(g.roadMarkers.size()) - 1);
}

}  // namespace
}  // namespace mm
