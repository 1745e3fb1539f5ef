// Far road sections leave the scene and free their meshes; when the focus comes back they
// return exactly as they were, to draw and to drive on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/roadmesh/RoadMeshService.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/RoadMesh.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using roadmesh::RoadImpl;

struct Copy {
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uvs;
  std::vector<Color> colors;
  std::vector<std::uint32_t> indices;
  bool operator==(const Copy&) const = default;
};

Copy Of(const Mesh& m) {
  return {m.vertices, m.normals, m.uvs, m.colors, m.indices};
}

struct RoadReleaseTest : ::testing::Test {
  RoadReleaseTest() {
    platform::InstallPhysics(t.engine);
    service = &platform::InstallRoadMesh(t.engine);
  }
  // A winding road of 400 markers grown one marker at a time, as the road generator grows it.
  void Grow() {
    net = service->CreateRoadNetwork();
    auto type = service->CreateRoadType();
    Vector3 p;
    float heading = 0;
    for (int i = 0; i < 400; ++i) {
      markers.push_back(p);
      heading += (i % 5 == 0 ? 30 : i % 5 == 2 ? -30 : 0) * kDeg2Rad;
      p = p + Vector3(std::sin(heading) * 50, 0, std::cos(heading) * 50);
    }
    road = net->CreateRoad("MainRoad", *type,
                           std::vector<Vector3>(markers.begin(), markers.begin() + 3));
    net->Build();
    for (std::size_t i = 3; i < markers.size(); ++i) road->AppendMarker(markers[i]);
    t.engine.Tick(0.01f);
  }
  std::optional<platform::RaycastHit> Down(Vector3 at) {
    return t.engine.Get<platform::Physics>()->Raycast(at + Vector3(0, 10, 0), {0, -1, 0}, 100);
  }
  RoadImpl& impl() { return static_cast<RoadImpl&>(*road); }

  test::TestEngine t;
  platform::RoadMesh* service = nullptr;
  std::shared_ptr<platform::RoadNetwork> net;
  std::shared_ptr<platform::Road> road;
  std::vector<Vector3> markers;
};

TEST_F(RoadReleaseTest, AReleasedSectionComesBackTheSame) {
  Grow();
  RoadImpl& r = impl();
  ASSERT_TRUE(r.renderMesh(1, 1));
  const Copy render = Of(*r.renderMesh(1, 1)), collider = Of(*r.colliderMesh(1, 1));
  const Vector3 origin = r.chunkObject(1, 1)->transform().position();
  const Vector3 onIt = (markers[100] + markers[101]) * 0.5f;
  auto before = Down(onIt);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->collider->gameObject().name, "Road Section 1-1");
  const std::size_t bytes = road->memoryBytes(), sections = r.blockCount(1);

  // At the road's far end: the first sections are well over 1.5 km away.
  const Vector3 end = markers.back();
  road->KeepNear(end, 1500);
  t.engine.Tick(0.01f);
  EXPECT_FALSE(r.renderMesh(1, 1));
  EXPECT_FALSE(r.chunkObject(1, 1));
  EXPECT_GE(road->releasedCount(), 1u);
  EXPECT_EQ(r.blockCount(1) + road->releasedCount(), sections);
  EXPECT_LT(road->memoryBytes(), bytes);
  EXPECT_FALSE(Down(onIt));
  // The sections near the end stay.
  auto nearEnd = Down((markers[370] + markers[371]) * 0.5f);
  EXPECT_TRUE(nearEnd);

  // Back again: the same meshes, the same place, the same surface to drive on.
  road->KeepNear(onIt, 1500);
  ASSERT_TRUE(r.renderMesh(1, 1));
  EXPECT_TRUE(Of(*r.renderMesh(1, 1)) == render);
  EXPECT_TRUE(Of(*r.colliderMesh(1, 1)) == collider);
  ASSERT_TRUE(r.chunkObject(1, 1));
  EXPECT_EQ(r.chunkObject(1, 1)->name, "Road Section 1-1");
  EXPECT_EQ(r.chunkObject(1, 1)->transform().position(), origin);
  EXPECT_EQ(r.chunkObject(1, 1)->layer, Layers::Road);
  auto after = Down(onIt);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->collider->gameObject().name, "Road Section 1-1");
  EXPECT_FLOAT_EQ(after->distance, before->distance);
  EXPECT_EQ(after->normal, before->normal);
  auto* mr = r.chunkObject(1, 1)->GetComponent<platform::MeshRenderer>();
  ASSERT_TRUE(mr);
  EXPECT_EQ(mr->mesh, r.renderMesh(1, 1));
  // Growing on never touches a released or revived stretch; the road stays whole.
  road->KeepNear(end, 1500);
  for (int i = 0; i < 70; ++i)
    road->AppendMarker(road->marker(road->markerCount() - 1) + Vector3(0, 0, 50));
  road->KeepNear(onIt, 1500);
  EXPECT_TRUE(Of(*r.renderMesh(1, 1)) == render);
  EXPECT_EQ(road->releasedCount() + r.blockCount(1), sections + 1);
}

// Measured to the road, not to the box around it: a section bent into an L is released from
// the far corner of its box, which its road never comes near, and back once the road is near.
TEST_F(RoadReleaseTest, ABentSectionIsMeasuredToItsRoad) {
  net = service->CreateRoadNetwork();
  auto type = service->CreateRoadType();
  // Chunks north to the origin (the road's first section is never final), then section 1
  // north 1.6 km and east 1.6 km, and section 2 on east.
  Vector3 p(0, 0, -3200);
  for (int i = 0; i <= 64 + 64 + 70; ++i) {
    markers.push_back(p);
    const bool north = i < 64 + 32;
    p = p + (north ? Vector3(0, 0, 50) : Vector3(50, 0, 0));
  }
  road = net->CreateRoad("MainRoad", *type,
                         std::vector<Vector3>(markers.begin(), markers.begin() + 3));
  net->Build();
  for (std::size_t i = 3; i < markers.size(); ++i) road->AppendMarker(markers[i]);
  t.engine.Tick(0.01f);
  RoadImpl& r = impl();
  ASSERT_TRUE(r.renderMesh(1, 1));

  // The box's far corner: 1.6 km from every part of the road.
  road->KeepNear({1600, 0, 0}, 1000);
  t.engine.Tick(0.01f);
  EXPECT_FALSE(r.renderMesh(1, 1));
  EXPECT_FALSE(r.renderMesh(2, 1));
  EXPECT_EQ(road->releasedCount(), 2u);

  // 900 m from the bend's east leg; section 2 is still 1.08 km away.
  road->KeepNear({1000, 0, 700}, 1000);
  t.engine.Tick(0.01f);
  EXPECT_TRUE(r.renderMesh(1, 1));
  EXPECT_FALSE(r.renderMesh(2, 1));
  EXPECT_EQ(road->releasedCount(), 1u);
  EXPECT_TRUE(Down((markers[64 + 40] + markers[64 + 41]) * 0.5f));
}

TEST_F(RoadReleaseTest, NothingIsReleasedWithinTheDistanceOrFromARestoredRoad) {
  Grow();
  const std::size_t n = road->chunkCount();
  road->KeepNear(markers[200], 1e6f);
  EXPECT_EQ(road->chunkCount(), n);
  EXPECT_EQ(road->releasedCount(), 0u);
  road->KeepNear({NAN, 0, 0}, 10);
  EXPECT_EQ(road->releasedCount(), 0u);
  net->Restore();
  road->KeepNear(markers[0], 10);
  EXPECT_EQ(road->releasedCount(), 0u);
}

}  // namespace
}  // namespace mm
