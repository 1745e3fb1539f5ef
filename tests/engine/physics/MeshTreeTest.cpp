// Tiles that share a mesh share its collision tree, and a shared tree answers every ray and
// overlap as a tree of the tile's own would, whatever the tile's pose and scale.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/MeshTreeSharing.h"

namespace mm::physicstest {
namespace {

// A 40 m square of dunes, 20 × 20 quads.
MeshRef Dunes(float height = 1.5f) {
  auto m = std::make_shared<Mesh>();
  const int n = 20;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float fx = -20 + 2.0f * static_cast<float>(x), fz = -20 + 2.0f * static_cast<float>(z);
      m->vertices.push_back({fx, height * std::sin(fx * 0.3f) * std::cos(fz * 0.25f), fz});
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const auto i = static_cast<std::uint32_t>(z * (n + 1) + x);
      const auto r = static_cast<std::uint32_t>(n + 1);
      m->indices.insert(m->indices.end(), {i, i + r, i + 1, i + 1, i + r, i + r + 1});
    }
  return m;
}

struct World {
  explicit World(bool share) : physics(InstallPhysics(t.engine)) {
    SetShareMeshTrees(t.engine, share);
  }
  GameObject& Tile(const std::string& name, const MeshRef& mesh, Vector3 at, Quaternion q,
                   Vector3 scale) {
    GameObject& o = t.engine.CreateObject(name);
    o.transform().SetPosition(at);
    o.transform().SetRotation(q);
    o.transform().SetLocalScale(scale);
    o.AddComponent<MeshCollider>(mesh);
    return o;
  }
  void Lay(const MeshRef& mesh) {
    Tile("plain", mesh, {0, 0, 0}, Quaternion::identity(), {1, 1, 1});
    Tile("turned", mesh, {45, 1, 0}, Quaternion::AngleAxis(35, Vector3::up()), {1, 1, 1});
    Tile("stretched", mesh, {0, -1, 50}, Quaternion::AngleAxis(-20, Vector3::up()),
         {1.5f, 2.5f, 0.75f});
    Tile("mirrored", mesh, {-50, 0, 0}, Quaternion::identity(), {-1.2f, 1, 1});
  }
  test::TestEngine t{3};
  Physics& physics;
};

TEST(MeshTree, TilesOfOneMeshShareOneTree) {
  World w(true);
  const MeshRef mesh = Dunes();
  w.Lay(mesh);
  ASSERT_TRUE(w.physics.Raycast({0, 10, 0}, Vector3::down(), 50));
  EXPECT_EQ(MeshTreeBuilds(w.t.engine), 1u);
  // A tile made again while the others hold the tree takes it too; a changed mesh gets a
  // new one, and the queries see the change.
  w.Tile("again", mesh, {0, 0, -50}, Quaternion::identity(), {1, 1, 1});
  ASSERT_TRUE(w.physics.Raycast({0, 10, -50}, Vector3::down(), 50));
  EXPECT_EQ(MeshTreeBuilds(w.t.engine), 1u);
  for (Vector3& v : mesh->vertices) v.y += 3;
  mesh->MarkChanged();
  auto hit = w.physics.Raycast({0, 10, 0}, Vector3::down(), 50);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 3, 1e-4f);
  EXPECT_EQ(MeshTreeBuilds(w.t.engine), 2u);
}

// The ground unloads its last tile of a kind now and then; the next tile of that kind must
// not build the tree again while the template still holds the mesh. A mesh that is gone
// takes its tree with it.
TEST(MeshTree, ATreeOutlivesItsLastColliderWhileItsMeshLives) {
  World w(true);
  MeshRef mesh = Dunes();
  GameObject& first = w.Tile("first", mesh, {0, 0, 0}, Quaternion::identity(), {1, 1, 1});
  ASSERT_TRUE(w.physics.Raycast({0, 10, 0}, Vector3::down(), 50));
  w.t.engine.Destroy(&first);
  w.t.engine.RunFrames(2, 0.02f);
  EXPECT_FALSE(w.physics.Raycast({0, 10, 0}, Vector3::down(), 50));
  w.Tile("next", mesh, {0, 0, 200}, Quaternion::AngleAxis(90, Vector3::up()), {1, 1, 1});
  auto hit = w.physics.Raycast({3, 10, 200}, Vector3::down(), 50);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject().name, "next");
  EXPECT_EQ(MeshTreeBuilds(w.t.engine), 1u);

  // Another mesh's look-up lets go of the tree of the one that went.
  GameObject& other = w.Tile("other", Dunes(0.5f), {0, 0, -200}, Quaternion::identity(), {1, 1, 1});
  ASSERT_TRUE(w.physics.Raycast({0, 10, -200}, Vector3::down(), 50));
  EXPECT_EQ(MeshTreeBuilds(w.t.engine), 2u);
  EXPECT_EQ(MeshTreesHeld(w.t.engine), 2u);
  w.t.engine.Destroy(&other);
  w.t.engine.RunFrames(2, 0.02f);
  mesh.reset();
  w.Tile("third", Dunes(0.8f), {0, 0, 400}, Quaternion::identity(), {1, 1, 1});
  ASSERT_TRUE(w.physics.Raycast({0, 10, 400}, Vector3::down(), 50));
  // "next" still holds the first mesh through its collider; "other"'s mesh is gone.
  EXPECT_EQ(MeshTreesHeld(w.t.engine), 2u);
  EXPECT_EQ(MeshTreeBuilds(w.t.engine), 3u);
}

TEST(MeshTree, SharedTreesAnswerAsTilesOwnTrees) {
  World shared(true), own(false);
  shared.Lay(Dunes());
  own.Lay(Dunes());
  int hits = 0, overlaps = 0;
  // Rays straight down and slanted, over every tile and the gaps between them (off the grid
  // lines, where a ray on an edge may fairly report either triangle).
  for (float x = -74.87f; x <= 75; x += 3.7f)
    for (float z = -24.87f; z <= 75; z += 4.1f)
      for (Vector3 dir : {Vector3::down(), Vector3(0.4f, -1, 0.3f), Vector3(-1, -0.2f, 0.1f)}) {
        const Vector3 from{x, 6, z};
        auto a = shared.physics.Raycast(from, dir, 60);
        auto b = own.physics.Raycast(from, dir, 60);
        ASSERT_EQ(a.has_value(), b.has_value()) << ToString(from) << " " << ToString(dir);
        if (!a) continue;
        ++hits;
        EXPECT_EQ(a->collider->gameObject().name, b->collider->gameObject().name);
        EXPECT_NEAR(a->distance, b->distance, 2e-3f) << ToString(from) << " " << ToString(dir);
        EXPECT_NEAR(Vector3::Dot(a->normal, b->normal), 1, 1e-4f) << ToString(a->point);
        EXPECT_LT(Vector3::Dot(a->normal, dir.normalized()), 0.0f);  // facing the ray
      }
  // Spheres at heights around the dunes' surface.
  for (float x = -75; x <= 75; x += 5.3f)
    for (float z = -25; z <= 75; z += 5.9f)
      for (float y : {-2.0f, 0.3f, 1.1f, 2.6f, 5.0f}) {
        auto names = [](const std::vector<Collider*>& cs) {
          std::vector<std::string> out;
          for (Collider* c : cs) out.push_back(c->gameObject().name);
          return out;
        };
        const auto a = names(shared.physics.OverlapSphere({x, y, z}, 1.7f));
        EXPECT_EQ(a, names(own.physics.OverlapSphere({x, y, z}, 1.7f)))
            << ToString(Vector3{x, y, z});
        overlaps += a.empty() ? 0 : 1;
      }
  EXPECT_GT(hits, 300);
  EXPECT_GT(overlaps, 200);
  EXPECT_EQ(MeshTreeBuilds(shared.t.engine), 1u);
  EXPECT_EQ(MeshTreeBuilds(own.t.engine), 0u);
}

TEST(MeshTree, ABodyComesToRestOnAScaledSharedTile) {
  World w(true);
  const MeshRef mesh = Dunes(0);
  w.Tile("a", mesh, {0, 0, 0}, Quaternion::identity(), {1, 1, 1});
  w.Tile("b", mesh, {100, 2, 0}, Quaternion::identity(), {2, 1, 2});
  GameObject& ball = w.t.engine.CreateObject("ball");
  ball.transform().SetPosition({100, 4, 10});
  ball.AddComponent<SphereCollider>(Vector3::zero(), 0.5f);
  ball.AddComponent<Rigidbody>(1.0f);
  w.t.engine.RunFrames(150, 0.02f);
  EXPECT_NEAR(ball.transform().position().y, 2.5f, 0.05f);
}

}  // namespace
}  // namespace mm::physicstest
