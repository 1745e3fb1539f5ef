// Small, light bodies thrown hard at a one-sided ground mesh (the road, the sand) land on it
// instead of passing through in a single step and falling out of the world.
#include "PhysicsFixture.h"

#include <cstdint>
#include <memory>

#include "core/Mesh.h"

namespace mm::physicstest {
namespace {

using SweptBodyTest = PhysicsTest;

// A flat ground mesh of 10 m cells at height `top`, as the road and the tiles are made.
void MeshGround(PhysicsTest& t, float top = 0) {
  auto mesh = std::make_shared<Mesh>();
  const float cell = 10;
  const int n = 10;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) mesh->vertices.push_back({-50 + i * cell, 0, -50 + j * cell});
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const auto a = static_cast<std::uint32_t>(i * (n + 1) + j), b = a + 1,
                 c = a + static_cast<std::uint32_t>(n + 1), d = c + 1;
      mesh->indices.insert(mesh->indices.end(), {a, b, d, a, d, c});
    }
  mesh->RecalculateBounds();
  GameObject& g = t.e().CreateObject("Ground");
  g.layer = Layers::Ground;
  g.transform().SetPosition({0, top, 0});
  g.AddComponent<MeshCollider>(mesh);
}

struct Throw {
  Vector3 size;  // the item's box
  float mass;
  Vector3 impulse;
};

class SweptThrowTest : public PhysicsTest, public ::testing::WithParamInterface<Throw> {};

// The items of the game, given the drop's push of 5 along the view at the feet.
INSTANTIATE_TEST_SUITE_P(
    Items, SweptThrowTest,
    ::testing::Values(Throw{{0.12f, 0.26f, 0.12f}, 0.5f, {0, -5, 0}},  // a water bottle
                      Throw{{0.12f, 0.26f, 0.12f}, 0.5f, {0, 0, 0}},
                      Throw{{0.12f, 0.26f, 0.12f}, 0.5f, {0, -2.5f, 4.3f}},  // ahead
                      Throw{{0.13f, 0.1f, 0.13f}, 0.5f, {0, -2.5f, 4.3f}},
                      Throw{{0.13f, 0.1f, 0.13f}, 0.5f, {0, -5, 0}},    // a bandage roll
                      Throw{{0.13f, 0.1f, 0.13f}, 0.1f, {0, -5, 0}},    // at 50 m/s
                      Throw{{0.11f, 0.11f, 0.11f}, 0.4f, {0, -5, 0}},   // a can
                      Throw{{0.17f, 0.1f, 0.12f}, 0.3f, {0, -5, 0}},    // a shell box
                      Throw{{0.18f, 0.3f, 0.12f}, 1.5f, {0, -5, 0}}));  // an oil canister

TEST_P(SweptThrowTest, LandsOnTheMeshInsteadOfPassingThrough) {
  const Throw c = GetParam();
  MeshGround(*this);
  BoxCollider& box = Box("item", {0, 1.1f, 0}, c.size, Layers::Items);
  Rigidbody& rb = box.gameObject().AddComponent<Rigidbody>(c.mass);
  Steps(1);
  rb.AddImpulse(c.impulse);
  float lowest = 1e9f;
  for (int i = 0; i < 250; ++i) {
    Steps(1);
    lowest = std::min(lowest, box.bounds().max().y);
  }
  EXPECT_GT(lowest, 0.0f) << "went under the ground";
  EXPECT_GT(box.bounds().min().y, -0.02f);
  EXPECT_LT(box.bounds().min().y, 0.05f);  // resting on it, not hanging above
}

// A large body keeps the ordinary contacts only; a small one falling slowly is not held up
// by its sweep either.
TEST_F(SweptBodyTest, SmallBodiesRestOnTheGroundLikeAnyOther) {
  MeshGround(*this, 1);
  BoxCollider& small = Box("small", {0, 1.5f, 0}, {0.1f, 0.1f, 0.1f}, Layers::Items);
  small.gameObject().AddComponent<Rigidbody>(0.2f);
  BoxCollider& big = Box("big", {3, 2, 0}, {1, 1, 1}, Layers::Items);
  big.gameObject().AddComponent<Rigidbody>(50.0f);
  Steps(150);
  EXPECT_NEAR(small.bounds().min().y, 1.0f, 0.02f);
  EXPECT_NEAR(big.bounds().min().y, 1.0f, 0.02f);
}

}  // namespace
}  // namespace mm::physicstest
