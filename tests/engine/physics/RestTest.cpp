// Bodies put to rest at once.
#include "PhysicsFixture.h"

namespace mm::physicstest {
namespace {

using RestTest = PhysicsTest;

Rigidbody& Crate(PhysicsTest& t, Vector3 pos, float mass = 1) {
  BoxCollider& b = t.Box("crate", pos, {0.5f, 0.5f, 0.5f}, Layers::Items);
  return b.gameObject().AddComponent<Rigidbody>(mass);
}

TEST_F(RestTest, SleepingBodyStaysPutUntilAMoveOrForceWakesIt) {
  Ground();
  Rigidbody& rb = Crate(*this, {0, 0.3f, 0});
  Steps(20);  // settled, long before the world's own sleep clock runs out
  ASSERT_FALSE(rb.IsSleeping());
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  EXPECT_EQ(rb.velocity(), Vector3::zero());
  const Vector3 at = rb.position();
  Steps(50);
  EXPECT_TRUE(rb.IsSleeping());
  EXPECT_EQ(rb.position(), at);

  rb.MovePosition(at + Vector3{1, 0, 0});
  Steps(1);
  EXPECT_FALSE(rb.IsSleeping());
  EXPECT_NEAR(rb.position().x, at.x + 1, 1e-3f);

  rb.Sleep();
  rb.AddForce({0, 0, 20}, ForceMode::VelocityChange);
  EXPECT_FALSE(rb.IsSleeping());
  Steps(5);
  EXPECT_GT(rb.position().z, at.z + 0.5f);
}

TEST_F(RestTest, SleepingBodyWakesWhenAMovingBodyHitsItOrItsGroundGoes) {
  BoxCollider& ground = Ground();
  Rigidbody& rb = Crate(*this, {0, 0.25f, 0}, 5);
  Steps(10);
  rb.Sleep();
  Rigidbody& ball = Crate(*this, {-3, 0.25f, 0}, 5);
  ball.SetVelocity({8, 0, 0});
  Steps(30);
  EXPECT_GT(rb.position().x, 0.2f);  // knocked along, not a wall

  Steps(10);
  rb.Sleep();
  ground.gameObject().SetActive(false);
  Steps(10);
  EXPECT_FALSE(rb.IsSleeping());
  EXPECT_LT(rb.position().y, 0.1f);  // falling, from 0.25 m
}

TEST_F(RestTest, SleepLeavesKinematicAndOutOfWorldBodiesAlone) {
  Rigidbody& k = Crate(*this, {0, 2, 0});
  k.SetKinematic(true);
  k.Sleep();
  EXPECT_FALSE(k.IsSleeping());
  k.MovePosition({1, 2, 0});
  Steps(1);
  EXPECT_NEAR(k.position().x, 1, 1e-5f);

  Rigidbody& off = Crate(*this, {5, 2, 0});
  off.gameObject().SetActive(false);
  off.Sleep();  // nothing to put to rest
  off.gameObject().SetActive(true);
  Steps(5);
  EXPECT_LT(off.position().y, 2.0f);  // falls as any body does
}

}  // namespace
}  // namespace mm::physicstest
