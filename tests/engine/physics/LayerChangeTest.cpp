// The world looks at layers again only after some layer changed, and then finds every change:
// a body moved to a layer kept apart from the ground falls through it, and back again rests.
#include "PhysicsFixture.h"

namespace mm::physicstest {
namespace {

using LayerChangeTest = PhysicsTest;

TEST_F(LayerChangeTest, ABodyFollowsItsObjectsLayerChanges) {
  physics.SetLayerCollision(Layers::Ai, Layers::Ground, false);
  Ground();
  BoxCollider& crate = Box("crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, Layers::Items);
  auto& rb = crate.gameObject().AddComponent<Rigidbody>(1.0f);
  BoxCollider& wall = Box("wall", {0, 1, 5}, {1, 1, 1}, Layers::Default);
  Steps(100);
  EXPECT_NEAR(rb.position().y, 0.25f, 0.02f);
  // Many steps with nothing changed, then one change among many objects.
  for (int i = 0; i < 20; ++i) Box("post", {20.0f + static_cast<float>(i), 1, 0}, {1, 1, 1});
  Steps(20);
  crate.gameObject().layer = Layers::Ai;
  Steps(60);
  EXPECT_LT(rb.position().y, -1.0f);
  // Queries see the new layer at once too.
  wall.gameObject().layer = Layers::IgnoreRaycast;
  EXPECT_FALSE(physics.Raycast({0, 1, 0}, Vector3::forward(), 10));
  wall.gameObject().layer = Layers::Default;
  EXPECT_TRUE(physics.Raycast({0, 1, 0}, Vector3::forward(), 10));
  // Back on a layer that meets the ground: a new crate on the old one's layer rests again.
  crate.gameObject().layer = Layers::Items;
  rb.transform().SetPosition({3, 1, 0});
  rb.SetVelocity(Vector3::zero());
  Steps(100);
  EXPECT_NEAR(rb.position().y, 0.25f, 0.02f);
}

}  // namespace
}  // namespace mm::physicstest
