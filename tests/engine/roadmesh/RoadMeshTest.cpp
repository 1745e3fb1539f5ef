/*
 * Runs the road mesh service on a test engine with physics and checks what comes out: scene
 * objects, render and collider meshes, and the surface that downward rays hit. The usual path is
 * network, then road with its markers, then Build, because a new road has no chunks before that;
 * later marker calls rebuild at once unless told to wait. Two tests skip the scene and call
 * BuildRibbon directly to read raw vertices. Mesh versions taken before and after a change show
 * which chunks were rebuilt.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/roadmesh/RoadMeshService.h"
#include "engine/roadmesh/RoadRibbon.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/RoadMesh.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using roadmesh::RoadImpl;

// Googletest constructs a new fixture for each test, so every test has its own engine and no ray
// can hit a road left by another.
struct RoadMeshTest : ::testing::Test {
  RoadMeshTest() {
    platform::InstallPhysics(t.engine);
    service = &platform::InstallRoadMesh(t.engine);
  }
  test::TestEngine t;
  platform::RoadMesh* service = nullptr;
  Engine& e() { return t.engine; }

  // n markers make n - 1 segments running along +z from the origin. Straight(5) ends at z = 200
  // and its centre line is x = 0, so the x of a ray is its offset from the middle of the road.
  std::vector<Vector3> Straight(int n, float step = 50) {
    std::vector<Vector3> m;
    for (int i = 0; i < n; ++i) m.push_back({0, 0, i * step});
    return m;
  }
  // The ray covers heights 10 down to -90 and the result is empty when it meets nothing, so check
  // it before reading the hit.
  std::optional<platform::RaycastHit> Down(float x, float z) {
    return e().Get<platform::Physics>()->Raycast({x, 10, z}, {0, -1, 0}, 100);
  }
};

// The cast is unchecked, so pass only roads made by this service. It opens up the chunk, mesh and
// version accessors that the tests inspect.
RoadImpl& Impl(platform::Road& r) {
  return static_cast<RoadImpl&>(r);
}

TEST_F(RoadMeshTest, BuildMakesNamedObjectsWithRendererAndColliderOnTheRoadLayer) {
  auto net = service->CreateRoadNetwork();
  ASSERT_TRUE(net->gameObject());
  EXPECT_EQ(net->gameObject()->name, "Road Network");
  EXPECT_EQ(net->gameObject()->parentObject(), nullptr);
  auto type = service->CreateRoadType();
  type->material = std::make_shared<platform::Material>("asphalt");
  auto road = net->CreateRoad("MainRoad", *type, Straight(3));
  ASSERT_TRUE(road);
  EXPECT_EQ(road->gameObject()->name, "MainRoad");
  EXPECT_EQ(road->gameObject()->parentObject(), net->gameObject());
  EXPECT_EQ(road->chunkCount(), 0u);  // nothing until built
  net->Build();
  // Three markers give two segments, and both fit in chunk 0.
  ASSERT_EQ(road->chunkCount(), 1u);
  GameObject* chunk = Impl(*road).chunkObject(0);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->name, "Road Chunk 0");
  EXPECT_EQ(chunk->parentObject(), road->gameObject());
  EXPECT_EQ(chunk->layer, Layers::Road);
  auto* r = chunk->GetComponent<platform::MeshRenderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->material, type->material);
  EXPECT_TRUE(chunk->GetComponent<platform::MeshCollider>());
  EXPECT_EQ(road->markerCount(), 3u);
}

TEST_F(RoadMeshTest, TheCarDrivesOnAStraightRoadOfItsWidthJustAboveTheGround) {
  auto net = service->CreateRoadNetwork();
  platform::RoadType type;
  net->CreateRoad("MainRoad", type, Straight(5));
  net->Build();
  struct Case {
    float x;
    bool hit;
    float yMin, yMax;
  };
  // The flat surface is 8 wide, so 3.9 is still on it at height 0.06. From 4 outwards the edge
  // slopes down, which is why 4.5 and 4.9 accept a range of heights, and 6 is past the edge. Both
  // signs of x are tried to catch a one-sided mesh. z = 75 is the middle of the second segment,
  // away from any marker.
  for (const Case& c : std::vector<Case>{{0, true, 0.059f, 0.061f},
                                         {3.9f, true, 0.059f, 0.061f},
                                         {-3.9f, true, 0.059f, 0.061f},
                                         {4.5f, true, -0.021f, 0.06f},
                                         {-4.9f, true, -0.021f, 0.06f},
                                         {6, false, 0, 0}}) {
    SCOPED_TRACE(c.x);
    auto hit = Down(c.x, 75);
    // This has to be an ASSERT: the lines below read the hit, and the expected miss leaves the
    // loop body through the continue.
    ASSERT_EQ(hit.has_value(), c.hit);
    if (!hit) continue;
    EXPECT_GE(hit->point.y, c.yMin);
    EXPECT_LE(hit->point.y, c.yMax);
    EXPECT_NE(hit->gameObject().name.find("Road"), std::string::npos);
  }
}

TEST_F(RoadMeshTest, BendsAreRoundedThroughTheMarkers) {
  // Straight, then a 30 degree turn at marker 2, then straight again.
  std::vector<Vector3> m = {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}};
  // Headings count from +z, so the sine goes to x and the cosine to z: 30 degrees gives (25, 0,
  // 43.3), again 50 long.
  const Vector3 turned{std::sin(30 * kDeg2Rad) * 50, 0, std::cos(30 * kDeg2Rad) * 50};
  m.push_back(m.back() + turned);
  m.push_back(m.back() + turned);
  platform::RoadType type;
  Mesh render, collider;
  std::deque<Vector3> dq(m.begin(), m.end());
  // With a zero origin the vertices stay in the coordinates of the markers, so the two can be
  // compared directly further down.
  roadmesh::BuildRibbon(type, dq, 0, dq.size() - 1, 0, Vector3::zero(), render, collider);
  // The collider stores four vertices per cross-section, running from one side to the other.
  // Numbers 1 and 2 are the edges of the flat surface, 0 and 3 the outer ends of the slopes.
  ASSERT_EQ(collider.vertices.size() % 4, 0u);
  const std::size_t sections = collider.vertices.size() / 4;
  ASSERT_GT(sections, 6u);  // more than one per segment around the bend
  float prevHeading = 0;
  std::vector<Vector3> centres;
  for (std::size_t s = 0; s < sections; ++s) {
    const Vector3 l = collider.vertices[4 * s + 1], r = collider.vertices[4 * s + 2];
    EXPECT_NEAR(Vector3::Distance(l, r), 8, 1e-3f);
    EXPECT_NEAR(l.y, 0.06f, 1e-5f);
    const Vector3 across = r - l;
    // This is the angle of the line across the road, a quarter turn off the driving direction, so
    // only its change between sections matters. Steps of at most 4 degrees mean that the 30 degree
    // bend takes at least 8 of them.
    const float heading = std::atan2(across.x, across.z) * kRad2Deg;
    if (s > 0) {
      EXPECT_LE(std::fabs(heading - prevHeading), 4.01f) << "section " << s;
    }
    prevHeading = heading;
    centres.push_back((l + r) * 0.5f);
  }
  // The centre line passes through every marker.
  for (const Vector3& mk : m) {
    // Distances are to the section centres and not to the lines between them, so a section has to
    // sit on each marker. Height is left out because the surface lies 0.06 above the markers.
    float best = 1e9f;
    for (const Vector3& c : centres) best = std::min(best, Vector3::HorizontalDistance(c, mk));
    EXPECT_LT(best, 1e-3f) << ToString(mk);
  }
  for (const Vector3& v : render.vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
  // Colours, uvs and normals run parallel to the vertices, one entry for each.
  EXPECT_EQ(render.vertices.size(), render.colors.size());
  EXPECT_EQ(render.vertices.size(), render.uvs.size());
  EXPECT_EQ(render.vertices.size(), render.normals.size());
  for (const Vector3& n : render.normals) EXPECT_GT(n.y, 0.9f);  // facing up
}

TEST_F(RoadMeshTest, LaneMarkingsAreInTheVertexColours) {
  platform::RoadType type;
  std::deque<Vector3> dq = {{0, 0, 0}, {0, 0, 50}};
  Mesh render, collider;
  roadmesh::BuildRibbon(type, dq, 0, 1, 0, {}, render, collider);
  // The lambda holds render by reference, so after the second BuildRibbon call it searches the new
  // colours. The match is exact: a blended shade would not count.
  auto has = [&](Color c) {
    for (const Color& v : render.colors)
      if (v == c) return true;
    return false;
  };
  EXPECT_TRUE(has(type.lineColor));
  EXPECT_TRUE(has(type.centreLineColor));
  EXPECT_TRUE(has(type.asphaltColor));
  EXPECT_TRUE(has(type.shoulderColor));
  type.laneMarkings = false;
  // The same meshes are passed in again. If BuildRibbon added to them instead of replacing their
  // contents, the line colour of the first run would still be found.
  roadmesh::BuildRibbon(type, dq, 0, 1, 0, {}, render, collider);
  EXPECT_FALSE(has(type.lineColor));
  EXPECT_TRUE(has(type.asphaltColor));
}

TEST_F(RoadMeshTest, AppendAndInsertRebuildOnlyTheChunksTheyTouch) {
  auto net = service->CreateRoadNetwork();
  platform::RoadType type;
  type.mergeLevels = 0;  // chunks alone here; merging has its own tests
  auto road = net->CreateRoad("MainRoad", type, Straight(100));
  net->Build();
  RoadImpl& r = Impl(*road);
  const long long last = r.ChunkOf(98);  // segments 0..98
  ASSERT_EQ(r.chunkCount(), static_cast<std::size_t>(last + 1));
  // The range reaches past both ends of the road so that a chunk created there shows up too.
  // Numbers without a mesh are left out of the map.
  auto versions = [&] {
    std::map<long long, unsigned long long> v;
    for (long long c = -3; c <= last + 2; ++c)
      if (auto m = r.renderMesh(c)) v[c] = m->version;
    return v;
  };
  // Remembers which object carries which chunk number, to show later that a segment put in front
  // does not shift the others.
  std::map<GameObject*, long long> objects;
  for (long long c = 0; c <= last; ++c) objects[r.chunkObject(c)] = c;

  auto before = versions();
  road->AppendMarker({0, 0, 5000});
  auto after = versions();
  // The second argument is the expected answer to "did the version change": true for the last
  // chunk, false for the others. A last chunk left alone therefore fails just as a needless
  // rebuild elsewhere does.
  for (auto& [c, v] : before) EXPECT_EQ(after[c] != v, c == last) << "chunk " << c;

  // Inserting at the start numbers the new segment -1: a new chunk, and chunk 0 whose first
  // tangent changes; the others keep their meshes, objects and names.
  before = versions();
  road->InsertMarkerAtStart({0, 0, -50});
  after = versions();
  EXPECT_EQ(after.count(-1), 1u);
  for (auto& [c, v] : before) EXPECT_EQ(after[c] != v, c == 0) << "chunk " << c;
  for (long long c = 0; c <= last; ++c) EXPECT_EQ(objects[r.chunkObject(c)], c);
  EXPECT_EQ(r.chunkObject(-1)->name, "Road Chunk -1");
  EXPECT_EQ(r.chunkObject(2)->name, "Road Chunk 2");
  // marker() counts from the current start of the road, so the inserted marker is number 0 here
  // although its segment is -1.
  EXPECT_EQ(road->marker(0), Vector3(0, 0, -50));
  EXPECT_EQ(road->markerCount(), 102u);
}

TEST_F(RoadMeshTest, GrowingALongRoadTouchesFewChunksAndMergesFinishedStretches) {
  auto net = service->CreateRoadNetwork();
  platform::RoadType type;
  auto road = net->CreateRoad("MainRoad", type, Straight(3));
  net->Build();
  RoadImpl& r = Impl(*road);
  for (int i = 0; i < 1400; ++i) {
    std::map<long long, unsigned long long> v;
    // Marker ids fall below zero as the start grows, so the window moves with the first id. Its
    // 1500 ids are more than the 1402 segments the road ends up with.
    for (long long c = r.ChunkOf(r.firstMarkerId()) - 1; c <= r.ChunkOf(r.firstMarkerId() + 1500);
         ++c)
      if (auto m = r.renderMesh(c)) v[c] = m->version;
    // Odd steps grow the end and even steps the start, 700 each, so both ends have to merge their
    // finished stretches.
    if (i % 2)
      road->AppendMarker(road->marker(road->markerCount() - 1) + Vector3(0, 0, 50));
    else
      road->InsertMarkerAtStart(road->marker(0) - Vector3(0, 0, 50));
    int changed = 0;
    // A chunk that went into a section has no mesh of its own any more and is not counted. What is
    // counted is a surviving chunk with a new version, and that must stay at two or fewer however
    // long the road gets.
    for (auto& [c, ver] : v)
      if (auto m = r.renderMesh(c); m && m->version != ver) ++changed;
    EXPECT_LE(changed, 2);
    net->Build();
  }
  EXPECT_EQ(r.staleChunkCount(), 0u);
  // 1402 segments: finished stretches went into sections of 64 and 512 segments.
  EXPECT_GE(r.blockCount(2), 1u);
  EXPECT_LT(r.chunkCount(), 40u);
  // Every stretch is drivable exactly once: no gap, and no surface left twice.
  e().Tick(0.01f);  // merged chunks go at the end of the frame
  for (std::size_t i = 0; i + 1 < road->markerCount(); i += 3) {
    // The middle of a segment is clear of the joins, where two neighbouring colliders could both
    // be touched.
    const Vector3 mid = (road->marker(i) + road->marker(i + 1)) * 0.5f;
    auto hit = Down(mid.x, mid.z);
    ASSERT_TRUE(hit) << i;
    auto* physics = e().Get<platform::Physics>();
    // The sphere spans heights 0.05 to 0.07 around the surface at 0.06. Finding two colliders
    // would mean a chunk is still lying under the section that replaced it.
    EXPECT_EQ(physics->OverlapSphere(mid + Vector3(0, 0.06f, 0), 0.01f).size(), 1u) << i;
  }
}

TEST_F(RoadMeshTest, SectionsStartWhereTheirNeighboursEnd) {
  auto net = service->CreateRoadNetwork();
  platform::RoadType type;
  std::vector<Vector3> m;
  Vector3 p;
  float heading = 0;
  for (int i = 0; i < 200; ++i) {
    m.push_back(p);
    // The turns are +30, -15 and -15 degrees, which add up to zero, so the road winds but keeps
    // its general direction and does not run into itself.
    heading += (i % 3 == 0 ? 30 : -15) * kDeg2Rad;
    p = p + Vector3(std::sin(heading) * 50, 0, std::cos(heading) * 50);
  }
  // Only three markers are built at first. The rest arrive one by one, so the sections below come
  // from merging during growth, not from one build of the finished road.
  auto road = net->CreateRoad("MainRoad", type, std::vector<Vector3>(m.begin(), m.begin() + 3));
  net->Build();
  for (std::size_t i = 3; i < m.size(); ++i) road->AppendMarker(m[i]);
  // With a marker in front of it, segment 0 is no longer the first, so a later insert cannot
  // change its starting tangent.
  road->InsertMarkerAtStart(m[0] - Vector3(0, 0, 50));
  RoadImpl& r = Impl(*road);
  // Segments 0..191 are final: three sections of 64; segments 192..198 stay in a chunk.
  for (long long i = 0; i < 3; ++i) ASSERT_TRUE(r.renderMesh(i, 1)) << i;
  EXPECT_EQ(r.chunkObject(1, 1)->name, "Road Section 1-1");
  const long long next = r.ChunkOf(192);
  ASSERT_TRUE(r.colliderMesh(next));
  // Once its segments are in a section the chunk gives up its collider, otherwise the stretch
  // would be there twice.
  EXPECT_FALSE(r.colliderMesh(r.ChunkOf(191)));
  struct Join {
    long long a;
    int la;
    long long b;
    int lb;
  };
  // The pairs cover a section meeting a section and a section meeting a plain chunk, which is
  // level 0.
  for (const Join& j : {Join{1, 1, 2, 1}, Join{2, 1, next, 0}}) {
    const Mesh& a = *r.colliderMesh(j.a, j.la);
    const Mesh& b = *r.colliderMesh(j.b, j.lb);
    // Vertices are relative to their object, and each chunk has its own position, so the positions
    // are added before comparing.
    const Vector3 oa = r.chunkObject(j.a, j.la)->transform().position();
    const Vector3 ob = r.chunkObject(j.b, j.lb)->transform().position();
    // The last four vertices of one collider and the first four of the next are the same
    // cross-section, and must agree corner by corner.
    for (int k = 0; k < 4; ++k)
      EXPECT_LT(Vector3::Distance(a.vertices[a.vertices.size() - 4 + k] + oa, b.vertices[k] + ob),
                1e-3f);
  }
}

TEST_F(RoadMeshTest, ChunksJoinWithoutASeam) {
  auto net = service->CreateRoadNetwork();
  platform::RoadType type;
  std::vector<Vector3> m;
  Vector3 p;
  float heading = 0;
  for (int i = 0; i < 70; ++i) {
    m.push_back(p);
    // The road turns 30 degrees at every third marker, always the same way, so 36 markers make a
    // full circle and it runs over itself. That does not matter here, as mesh ends are compared
    // and no rays are cast.
    heading += (i % 3 == 0 ? 30 : 0) * kDeg2Rad;
    p = p + Vector3(std::sin(heading) * 50, 0, std::cos(heading) * 50);
  }
  auto road = net->CreateRoad("MainRoad", type, m);
  net->Build();
  RoadImpl& r = Impl(*road);
  for (long long c = 0; c < 2; ++c) {
    const Mesh& a = *r.colliderMesh(c);
    const Mesh& b = *r.colliderMesh(c + 1);
    const Vector3 oa = r.chunkObject(c)->transform().position();
    const Vector3 ob = r.chunkObject(c + 1)->transform().position();
    for (int k = 0; k < 4; ++k) {
      const Vector3 endA = a.vertices[a.vertices.size() - 4 + k] + oa;
      const Vector3 startB = b.vertices[k] + ob;
      EXPECT_LT(Vector3::Distance(endA, startB), 1e-3f);
    }
  }
}

TEST_F(RoadMeshTest, WithoutRefreshChangesWaitForBuild) {
  auto net = service->CreateRoadNetwork();
  platform::RoadType type;
  auto road = net->CreateRoad("MainRoad", type, Straight(10));
  net->Build();
  RoadImpl& r = Impl(*road);
  const long long c = r.ChunkOf(8);  // the last segment, 8, and the new one, 9
  const auto v = r.renderMesh(c)->version;
  // With false the marker is stored but its chunk is only marked stale. The road ended at z = 450
  // before this, so the ray at 490 can hit only what the next Build makes.
  road->AppendMarker({0, 0, 500}, false);
  EXPECT_EQ(r.renderMesh(c)->version, v);
  EXPECT_EQ(road->staleChunkCount(), 1u);
  net->Build();
  EXPECT_NE(r.renderMesh(c)->version, v);
  EXPECT_EQ(road->staleChunkCount(), 0u);
  // The collider follows: the new end is drivable.
  EXPECT_TRUE(Down(0, 490).has_value());
}

TEST_F(RoadMeshTest, MarkersOnOneSpotOrAloneMakeNoBrokenGeometry) {
  auto net = service->CreateRoadNetwork();
  platform::RoadType type;
  auto lone = net->CreateRoad("Lone Road", type, {{0, 0, 0}});
  // Markers on one spot give a direction of zero length, and dividing by that length would put NaN
  // into the vertices.
  auto flat = net->CreateRoad("Stuck Road", type, {{5, 0, 5}, {5, 0, 5}, {5, 0, 5}});
  auto mixed =
      net->CreateRoad("Mixed Road", type, {{0, 0, 0}, {0, 0, 50}, {0, 0, 50}, {0, 0, 100}});
  net->Build();
  EXPECT_EQ(lone->chunkCount(), 0u);
  for (auto* road : {flat.get(), mixed.get()}) {
    auto mesh = Impl(*road).renderMesh(0);
    // A road without length may have no mesh at all; if it has one, its vertices must be finite.
    if (!mesh) continue;
    for (const Vector3& v : mesh->vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
  // The rays fall on either side of the doubled marker at z = 50, so the empty segment there must
  // not cost the road its neighbours.
  EXPECT_TRUE(Down(0, 25).has_value());
  EXPECT_TRUE(Down(0, 75).has_value());
}

TEST_F(RoadMeshTest, RestoreTakesTheNetworkOutAndLeavesInertHandles) {
  auto net = service->CreateRoadNetwork();
  platform::RoadType type;
  auto road = net->CreateRoad("MainRoad", type, Straight(5));
  net->Build();
  // A Ref turns false once its object is destroyed, so it can be tested after the tick where a
  // plain pointer would dangle.
  Ref<GameObject> root(net->gameObject());
  net->Restore();
  e().Tick(0.01f);
  EXPECT_FALSE(root);
  EXPECT_TRUE(net->restored());
  EXPECT_EQ(net->gameObject(), nullptr);
  EXPECT_EQ(road->gameObject(), nullptr);
  EXPECT_EQ(road->chunkCount(), 0u);
  // The road and network handles outlive the restore. Adding a marker, building and restoring
  // again must all do nothing, which the ray over the old road confirms.
  road->AppendMarker({0, 0, 300});
  net->Build();
  net->Restore();
  EXPECT_FALSE(Down(0, 75).has_value());

  // With a root of the scene's own, the root stays and the road goes.
  GameObject& own = e().CreateObject("Road Holder");
  auto net2 = service->CreateRoadNetwork(&own);
  auto road2 = net2->CreateRoad("MainRoad", type, Straight(3));
  net2->Build();
  Ref<GameObject> roadObject(road2->gameObject());
  net2->Restore();
  e().Tick(0.01f);
  EXPECT_TRUE(own.alive());
  EXPECT_FALSE(roadObject);
}

TEST_F(RoadMeshTest, InstallingTwiceGivesTheSameService) {
  // The fixture has installed the service already, so this is the second call; it must return the
  // same address for pointers held elsewhere to stay good.
  EXPECT_EQ(&platform::InstallRoadMesh(e()), service);
  EXPECT_EQ(e().Get<platform::RoadMesh>(), service);
}

}  // namespace
}  // namespace mm
