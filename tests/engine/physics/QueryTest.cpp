// Ray casts and sphere overlaps: exact geometry, masks, triggers, and the world following
// every change that game code makes in the same frame.
#include <algorithm>
#include <memory>

#include "PhysicsFixture.h"

namespace mm::physicstest {
namespace {

// Keeps the order of the query's result and any repeats, so comparing against a list of names
// checks order and count as well as membership.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (Collider* c : cs) out.push_back(c->gameObject().name);
  return out;
}

using QueryTest = PhysicsTest;

// The far box is made first, so a ray that took the first collider in join order would report the
// wrong one. The near box reaches from z = 9 to 11, which gives distance 9 and a normal pointing
// back along -z.
TEST_F(QueryTest, RayReportsNearestHitWithExactDistancePointAndNormal) {
  Box("far", {0, 0, 20}, {2, 2, 2});
  Box("near", {0, 0, 10}, {2, 2, 2});
  // The direction has length 5 on purpose: distances are in metres along the ray, not in multiples
  // of the vector. Without normalising, the hit would read 9 / 5 = 1.8.
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 5}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name, "near");
  EXPECT_FLOAT_EQ(hit->distance, 9.0f);
  EXPECT_FLOAT_EQ(hit->point.z, 9.0f);
  EXPECT_FLOAT_EQ(hit->normal.z, -1.0f);
}

// The box is 2000 m wide but its top face is at y = 0, so the drop from y = 20 must come out as 20
// within float rounding, with no error growing from the size of the box.
TEST_F(QueryTest, RayOnALargeBoxIsExact) {
  Ground(0, 2000);
  auto hit = physics.Raycast({3.3f, 20, -7.1f}, Vector3::down(), 100);
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->distance, 20.0f);
  EXPECT_FLOAT_EQ(hit->point.y, 0.0f);
  EXPECT_FLOAT_EQ(hit->normal.y, 1.0f);
}

// The near face is at 10 - 1 = 9. The limit is inclusive: 8.99 falls short, while exactly 9 still
// hits.
TEST_F(QueryTest, RayStopsAtItsMaximumDistance) {
  Box("wall", {0, 0, 10}, {2, 2, 2});
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::forward(), 8.99f));
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, Vector3::forward(), 9.0f));
  // Degenerate rays give an empty result: one has no length, the other no direction to normalise.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::forward(), 0));
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::zero(), 100));
}

// Along the ray the order is hidden (face at 1.5), ai (4) and prop (9), so each mask has to skip
// nearer boxes on layers it leaves out instead of stopping at them.
TEST_F(QueryTest, LayerMaskSelectsWhatTheRayCanHit) {
  Box("ai", {0, 0, 5}, {2, 2, 2}, Layers::Ai);
  Box("prop", {0, 0, 10}, {2, 2, 2}, Layers::Props);
  Box("hidden", {0, 0, 2}, {1, 1, 1}, Layers::IgnoreRaycast);
  // Turns a miss into the text "none", so hits and misses compare the same way and a failure
  // prints the name that was found.
  auto first = [&](unsigned mask) {
    auto h = physics.Raycast({0, 0, 0}, Vector3::forward(), 100, mask);
    return h ? h->collider->gameObject().name : std::string("none");
  };
  EXPECT_EQ(first(DefaultRaycastLayers), "ai");  // "Ignore Raycast" is left out by default
  EXPECT_EQ(first(Layers::Bit(Layers::Props)), "prop");
  // With the full mask the nearest box wins again, which shows that the default set alone kept it
  // out above.
  EXPECT_EQ(first(Layers::All), "hidden");
  EXPECT_EQ(first(Layers::Mask({"Items"})), "none");
  EXPECT_EQ(first(0), "none");  // an empty mask hits nothing
  // The default argument is the default set.
  EXPECT_EQ(physics.Raycast({0, 0, 0}, Vector3::forward())->collider->gameObject().name, "ai");
}

// A ray that starts inside a collider does not report it and goes on to what lies beyond.
TEST_F(QueryTest, RayStartingInsideAColliderIgnoresIt) {
  // Created before the nearer shapes, so join order cannot produce the expected answers by chance.
  Box("beyond", {0, 0, 30}, {2, 2, 2});
  Box("box", {0, 0, 0}, {2, 2, 2});
  Ball("ball", {0, 0, 10}, 1);
  GameObject& cap = e().CreateObject("capsule");
  cap.transform().SetPosition({0, 0, 20});
  // The height of 3 includes the round ends, so along z the capsule covers 18.5 to 21.5 and a
  // start at z = 20.3 is inside it.
  cap.AddComponent<CapsuleCollider>(Vector3::zero(), 0.5f, 3.0f, CapsuleCollider::Z);
  for (float z : {0.0f, 10.0f, 20.0f}) {
    // The start is a little off the centre, 0.2 up and 0.3 ahead, yet inside the shape in
    // question. From z = 10.3, for example, it is about 0.36 from the ball's centre, well within
    // radius 1, and the next thing ahead is the capsule.
    auto hit = physics.Raycast({0, 0.2f, z + 0.3f}, Vector3::forward(), 100);
    ASSERT_TRUE(hit) << z;
    EXPECT_EQ(hit->collider->gameObject().name, z == 0    ? "ball"
                                                : z == 10 ? "capsule"
                                                          : "beyond")
        << z;
  }
}

TEST_F(QueryTest, RayHitsSphereAndCapsuleSurfacesExactly) {
  Ball("ball", {0, 0, 10}, 2);
  auto hit = physics.Raycast({0, 0, 0}, Vector3::forward(), 100);
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->distance, 8.0f);
  GameObject& cap = e().CreateObject("capsule");
  cap.transform().SetPosition({5, 0, 0});
  // A height of 4 with radius 0.5 puts the tips at y = ±2 and the straight side between y = ±1.5.
  // A ray down from y = 10 therefore travels 8.
  cap.AddComponent<CapsuleCollider>(Vector3::zero(), 0.5f, 4.0f, CapsuleCollider::Y);
  auto top = physics.Raycast({5, 10, 0}, Vector3::down(), 100);  // onto the upper cap
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->distance, 8.0f, 1e-5f);
  // A height of 1.2 is still on the straight side, so the surface is at x = 5 - 0.5 = 4.5 and the
  // normal is purely sideways. Above 1.5 the ray would meet the round end, farther away.
  auto side = physics.Raycast({0, 1.2f, 0}, Vector3::right(), 100);  // onto the side
  ASSERT_TRUE(side);
  EXPECT_EQ(side->collider->gameObject().name, "capsule");
  EXPECT_NEAR(side->distance, 4.5f, 1e-5f);
  EXPECT_NEAR(side->normal.x, -1.0f, 1e-5f);
}

// The 4 m side reaches from x = -2 to 2 once turned, so a ray from x = -10 travels 8.
TEST_F(QueryTest, RotatedAndScaledBoxesAreHitWhereTheyAre) {
  BoxCollider& b = Box("turned", {0, 0, 10}, {1, 1, 4});
  b.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // its long side now lies along x
  auto along = physics.Raycast({-10, 0, 10}, Vector3::right(), 100);
  ASSERT_TRUE(along);
  EXPECT_NEAR(along->distance, 8.0f, 1e-4f);
  // Scale acts on the box's own z axis, before the rotation: the long side becomes 8 m, its end
  // moves to x = -4, and the distance drops to 6. Scaling along world z would have left it at 8.
  b.transform().SetLocalScale({1, 1, 2});
  along = physics.Raycast({-10, 0, 10}, Vector3::right(), 100);
  ASSERT_TRUE(along);
  EXPECT_NEAR(along->distance, 6.0f, 1e-4f);
}

// One row of the table below; the text in what is printed when the row fails.
struct OverlapCase {
  const char* what;
  Vector3 boxPos;
  Vector3 boxSize;
  bool found;
};

// GoogleTest builds a new fixture for each row, so a row has a world of its own and its box is the
// one collider in it.
class OverlapBoxTest : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

// A unit sphere at the origin against boxes placed around it.
TEST_P(OverlapBoxTest, OnlyRealOverlapsAreReported) {
  const OverlapCase& c = GetParam();
  Box("box", c.boxPos, c.boxSize);
  // Comparing the count, not just emptiness, also catches a box that is reported twice.
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 1).size(), c.found ? 1u : 0u) << c.what;
}

// The box's near corner lies at distance |(d, d, d)| from the centre.
const float kInside = 0.99f / std::sqrt(3.0f), kOutside = 1.01f / std::sqrt(3.0f);
// A 2 m box centred at 2.01 has its face at 1.01, just beyond the unit sphere. For the corners,
// adding the half size 0.5 to kOutside (about 0.583) leaves the near corner at 0.583 on each axis:
// inside the sphere's bounding box but 1.01 from its centre, so a test of bounding boxes alone
// would wrongly report it. The sphere inside the big box touches no face, so boxes must count as
// solid.
INSTANTIATE_TEST_SUITE_P(
    Geometry, OverlapBoxTest,
    ::testing::Values(
        OverlapCase{"face just outside", {2.01f, 0, 0}, {2, 2, 2}, false},
        OverlapCase{"face just inside", {1.99f, 0, 0}, {2, 2, 2}, true},
        OverlapCase{"corner just inside", Vector3::one() * (kInside + 0.5f), {1, 1, 1}, true},
        OverlapCase{"corner just outside", Vector3::one() * (kOutside + 0.5f), {1, 1, 1}, false},
        OverlapCase{"sphere inside the box", {0, 0, 0}, {10, 10, 10}, true},
        OverlapCase{"thin plate under the sphere", {0, -0.995f, 0}, {100, 0.001f, 100}, true},
        OverlapCase{"thin plate below the sphere", {0, -1.01f, 0}, {100, 0.001f, 100}, false}));

// The ball's surface comes within 2.5 - 1.49 = 1.01 of the origin and the capsule's side within 3
// - 0.5 = 2.5. The radii 1, 1.02 and 2.51 therefore take in neither, the ball, then both.
TEST_F(QueryTest, SphereAndCapsuleOverlapsAreExact) {
  Ball("ball", {2.5f, 0, 0}, 1.49f);
  GameObject& cap = e().CreateObject("capsule");
  cap.transform().SetPosition({0, 0, 3});
  cap.AddComponent<CapsuleCollider>(Vector3::zero(), 0.5f, 10.0f, CapsuleCollider::X);
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 1).empty());  // ball 0.01 away, capsule 1.5 away
  EXPECT_EQ(Names(physics.OverlapSphere({0, 0, 0}, 1.02f)), (std::vector<std::string>{"ball"}));
  EXPECT_EQ(Names(physics.OverlapSphere({0, 0, 0}, 2.51f)),
            (std::vector<std::string>{"ball", "capsule"}));
}

// The boxes are equally far from the centre and their names are out of alphabetical order, so
// sorting by distance or name could not be relied on to give c, a, b.
TEST_F(QueryTest, OverlapResultsComeInJoinOrderAndHonourTheMask) {
  Box("c", {1, 0, 0}, {1, 1, 1}, Layers::Props);
  Box("a", {-1, 0, 0}, {1, 1, 1}, Layers::Player);
  Box("b", {0, 1, 0}, {1, 1, 1}, Layers::Props);
  EXPECT_EQ(Names(physics.OverlapSphere({0, 0, 0}, 2)), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(Names(physics.OverlapSphere({0, 0, 0}, 2, Layers::Mask({"Player"}))),
            (std::vector<std::string>{"a"}));
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 2, 0).empty());
}

TEST_F(QueryTest, TriggersAreFoundByDefaultAndCanBeLeftOut) {
  // The same trigger is queried three ways: with the default argument, with an explicit choice per
  // call, and after the world's own setting has changed.
  Box("trigger", {0, 0, 5}, {2, 2, 2}).SetTrigger(true);
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, Vector3::forward(), 10));
  EXPECT_EQ(physics.OverlapSphere({0, 0, 5}, 1).size(), 1u);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::forward(), 10, DefaultRaycastLayers,
                               QueryTriggers::Ignore));
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 5}, 1, Layers::All, QueryTriggers::Ignore).empty());
  // The world's setting governs queries that pass no choice. An explicit Collide still overrides
  // it, as the last check shows.
  physics.SetQueriesHitTriggers(false);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::forward(), 10));
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, Vector3::forward(), 10, DefaultRaycastLayers,
                              QueryTriggers::Collide));
}

// ---------------------------------------------------------------------------------------
// The world follows game code within the frame.

TEST_F(QueryTest, PropCreatedThisFrameIsFoundByTheNextOverlap) {
  // A frame runs first, so the box joins a world that is already going, and no step runs between
  // its creation and the query that must find it.
  Steps(1);
  EXPECT_TRUE(physics.OverlapSphere({10, 0, 0}, 3).empty());
  Box("Cactus_0", {10, 0, 0}, {1, 3, 1});
  EXPECT_EQ(Names(physics.OverlapSphere({10, 0, 0}, 3)), (std::vector<std::string>{"Cactus_0"}));
}

TEST_F(QueryTest, TemplateInstanceIsFoundWhereItWasPlaced) {
  // The rock sits 1 m above the root, so placing the root at (50, 0, 50) puts the rock at (50, 1,
  // 50).
  Template tpl{"Cliff", [](GameObject& root) {
                 GameObject& rock = root.engine().CreateObject("Rock", &root.transform());
                 rock.transform().SetLocalPosition({0, 1, 0});
                 rock.AddComponent<BoxCollider>(Vector3::zero(), Vector3{2, 2, 2});
               }};
  e().Instantiate(tpl, {50, 0, 50}, Quaternion::identity());
  EXPECT_EQ(Names(physics.OverlapSphere({50, 1, 50}, 0.5f)), (std::vector<std::string>{"Rock"}));
  // This is where the rock would be if its collider kept a pose from before the root was placed.
  EXPECT_TRUE(physics.OverlapSphere({0, 1, 0}, 0.5f).empty());
}

// The object's active flag and the collider's enabled flag each hide it on their own, and
// switching either back restores it. No frame runs in between, so queries must notice the change
// by themselves.
TEST_F(QueryTest, InactiveObjectsAndDisabledCollidersAreNeverFound) {
  BoxCollider& b = Box("player", {0, 0, 0}, {1, 2, 1}, Layers::Player);
  b.gameObject().SetActive(false);
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 5).empty());
  EXPECT_FALSE(physics.Raycast({0, 0, -5}, Vector3::forward(), 10));
  b.gameObject().SetActive(true);
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 5).size(), 1u);
  b.SetEnabled(false);
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 5).empty());
  EXPECT_FALSE(physics.Raycast({0, 0, -5}, Vector3::forward(), 10));
  b.SetEnabled(true);
  EXPECT_TRUE(physics.Raycast({0, 0, -5}, Vector3::forward(), 10));
}

// The child's own active flag is never touched; what counts is whether its whole chain of parents
// is active.
TEST_F(QueryTest, ColliderUnderAnInactiveParentIsNotFound) {
  GameObject& parent = e().CreateObject("parent");
  Box("child", {0, 0, 0}, {1, 1, 1}, Layers::Default, &parent.transform());
  parent.SetActive(false);
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 2).empty());
}

TEST_F(QueryTest, DestroyedObjectIsGoneFromTheMomentItIsMarked) {
  BoxCollider& b = Box("Cactus_1", {0, 0, 0}, {1, 1, 1});
  GameObject& child = e().CreateObject("Cactus_1_arm", &b.transform());
  // The offset belongs to the collider, not to the object's transform: the sphere's nearest point
  // is 1 - 0.3 = 0.7 from the origin, so the query of radius 2 finds both shapes.
  child.AddComponent<SphereCollider>(Vector3{1, 0, 0}, 0.3f);
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 2).size(), 2u);
  e().Destroy(&b.gameObject());
  // Marked: no longer reported within the frame, the child with its parent.
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 2).empty());
  EXPECT_FALSE(physics.Raycast({0, 0, -5}, Vector3::forward(), 10));
  // Goes past the end of the frame, when marked objects are really removed; the answers must not
  // change as marked turns into gone.
  e().Tick(0.01f);
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 2).empty());
  EXPECT_FALSE(physics.Raycast({0, 0, -5}, Vector3::forward(), 10));
}

// Each change is followed directly by a query with no step between. Checking the old place as well
// as the new one catches a stale copy left behind.
TEST_F(QueryTest, MovedReparentedAndScaledObjectsAreSeenByTheNextQuery) {
  BoxCollider& b = Box("prop", {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
  b.transform().SetPosition({30, 0, 0});
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 0.1f).empty());
  EXPECT_EQ(physics.OverlapSphere({30, 0, 0}, 0.1f).size(), 1u);

  GameObject& holder = e().CreateObject("holder");
  holder.transform().SetPosition({0, 0, 100});
  b.transform().SetParent(&holder.transform(), false);  // local pose kept: now at (30, 0, 100)
  EXPECT_EQ(physics.OverlapSphere({30, 0, 100}, 0.1f).size(), 1u);
  holder.transform().SetPosition({0, 0, 200});  // moving the parent moves the prop
  EXPECT_EQ(physics.OverlapSphere({30, 0, 200}, 0.1f).size(), 1u);
  EXPECT_TRUE(physics.OverlapSphere({30, 0, 100}, 0.1f).empty());

  // The parent's scale multiplies the prop's local offset as well as its size: 30 becomes 300, and
  // the box spans x = 295 to 305, so 304 is inside.
  holder.transform().SetLocalScale({10, 10, 10});  // the prop is now 10 m wide, at (300, 0, 200)
  EXPECT_EQ(physics.OverlapSphere({304, 0, 200}, 0.1f).size(), 1u);
  // The size is in local units and is still scaled by 10, so the box shrinks to 1 m, from x =
  // 299.5 to 300.5.
  b.SetSize({0.1f, 0.1f, 0.1f});
  EXPECT_TRUE(physics.OverlapSphere({304, 0, 200}, 0.1f).empty());
}

TEST_F(QueryTest, MeshColliderIsHitOnBothFacesAndFollowsMeshChanges) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
  // The two triangles meet along the diagonal from (-10, -10) to (10, 10). The rays at x = z = 1
  // land right on that shared edge and must not slip through between them.
  mesh->indices = {0, 1, 2, 0, 2, 3};
  mesh->RecalculateBounds();
  GameObject& road = e().CreateObject("MainRoad");
  road.transform().SetPosition({0, 2, 0});
  road.AddComponent<MeshCollider>(mesh);
  auto down = physics.Raycast({1, 10, 1}, Vector3::down(), 100);
  ASSERT_TRUE(down);
  EXPECT_FLOAT_EQ(down->distance, 8.0f);
  EXPECT_NEAR(down->normal.y, 1.0f, 1e-5f);
  // From below the distance is 2 + 10 = 12, and the normal is turned to face the ray, so it points
  // down although the triangles are wound to face up.
  auto up = physics.Raycast({1, -10, 1}, Vector3::up(), 100);
  ASSERT_TRUE(up);
  EXPECT_FLOAT_EQ(up->distance, 12.0f);
  EXPECT_NEAR(up->normal.y, -1.0f, 1e-5f);
  // The centre is 0.5 above the surface at y = 2, so radii 0.51 and 0.49 fall on either side of
  // touching.
  EXPECT_EQ(physics.OverlapSphere({5, 2.5f, 5}, 0.51f).size(), 1u);
  EXPECT_TRUE(physics.OverlapSphere({5, 2.5f, 5}, 0.49f).empty());
  EXPECT_TRUE(physics.OverlapSphere({15, 2, 0}, 1).empty());

  for (auto& v : mesh->vertices) v.y = 1;  // the builder raises the surface by 1 m
  // The vertices were edited in place, so this call comes after the edit and before the next
  // query. The surface is then at 2 + 1 = 3, and the ray from y = 10 travels 7.
  mesh->MarkChanged();
  down = physics.Raycast({1, 10, 1}, Vector3::down(), 100);
  ASSERT_TRUE(down);
  EXPECT_FLOAT_EQ(down->distance, 7.0f);
}

TEST_F(QueryTest, MeshWithBadIndicesSkipsTheBrokenTriangles) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
  // Index 7 is past the last vertex, 2, and the final 1 is too short to form a triangle. The first
  // triangle must still be hit.
  mesh->indices = {0, 1, 2, 0, 7, 2, 1};  // a triangle with an index out of range, a stray index
  GameObject& o = e().CreateObject("odd");
  o.AddComponent<MeshCollider>(mesh);
  EXPECT_TRUE(physics.Raycast({-0.5f, 1, 0.5f}, Vector3::down(), 5));
  // No mesh at all: nothing to hit, nothing breaks.
  e().CreateObject("empty").AddComponent<MeshCollider>();
  // The ray at (5, 5) passes well clear of the good triangle, so a hit here could come only from
  // the collider without a mesh.
  EXPECT_FALSE(physics.Raycast({5, 1, 5}, Vector3::down(), 5));
}

TEST_F(QueryTest, BoundsAreWorldBoxesOfTheShapes) {
  BoxCollider& b = Box("tile", {100, 0, 50}, {50, 1, 40});
  EXPECT_EQ(b.bounds().center, (Vector3{100, 0, 50}));
  // A quarter turn swaps the 50 m and 40 m sides in the world box.
  b.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR(b.bounds().size.x, 40, 1e-3f);
  EXPECT_NEAR(b.bounds().size.z, 50, 1e-3f);

  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-25, 0, -25}, {25, 0, 25}, {25, 0, -25}};
  mesh->indices = {0, 1, 2};
  mesh->RecalculateBounds();
  GameObject& chunk = e().CreateObject("Chunk_1_0");
  chunk.transform().SetPosition({50, 0, 0});
  MeshCollider& mc = chunk.AddComponent<MeshCollider>(mesh);
  // The mesh is centred on its own origin and is 50 m wide, so moving the chunk to x = 50 shifts
  // the centre there and keeps the half width of 25.
  EXPECT_NEAR(mc.bounds().center.x, 50, 1e-4f);
  EXPECT_NEAR(mc.bounds().extents().x, 25, 1e-4f);

  GameObject& cap = e().CreateObject("capsule");
  // With no axis given the capsule stands upright: local centre y = 1 and full height 2 give y
  // from 0 to 2, and radius 0.5 gives a width of 1.
  CapsuleCollider& c = cap.AddComponent<CapsuleCollider>(Vector3{0, 1, 0}, 0.5f, 2.0f);
  EXPECT_NEAR(c.bounds().min().y, 0, 1e-5f);
  EXPECT_NEAR(c.bounds().max().y, 2, 1e-5f);
  EXPECT_NEAR(c.bounds().size.x, 1, 1e-5f);
}

// The creature has no collider of its own. A hit names the object that carries the collider, while
// the rigidbody is looked up through the parents.
TEST_F(QueryTest, ColliderBelowABodyReportsItsOwnObject) {
  GameObject& creature = e().CreateObject("MonsterRabbit");
  creature.layer = Layers::Ai;
  creature.AddComponent<Rigidbody>(50.0f).SetKinematic(true);
  GameObject& head = e().CreateObject("Head", &creature.transform());
  head.layer = Layers::Ai;
  head.transform().SetLocalPosition({0, 2, 0});
  SphereCollider& s = head.AddComponent<SphereCollider>(Vector3::zero(), 0.3f);
  auto hit = physics.Raycast({0, 2, -5}, Vector3::forward(), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->gameObject(), &head);
  EXPECT_EQ(hit->rigidbody(), creature.GetComponent<Rigidbody>());
  EXPECT_EQ(s.attachedRigidbody(), creature.GetComponent<Rigidbody>());
  // A layer below the body's own is queried on its own.
  head.layer = Layers::Default;
  // The body above is still on the Ai layer, but the mask is matched against the head's own layer,
  // so the ray finds nothing.
  EXPECT_FALSE(physics.Raycast({0, 2, -5}, Vector3::forward(), 10, Layers::Bit(Layers::Ai)));
}

}  // namespace
}  // namespace mm::physicstest
