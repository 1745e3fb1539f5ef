// Bodies put to rest at once, and sphere queries on a layer with few colliders, which test
// those colliders alone instead of walking the broad phase.
#include <algorithm>
#include <string>
#include <vector>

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

TEST_F(RestTest, MovingATriggerWakesNothingButMovingASolidDoes) {
  Ground();
  Rigidbody& rb = Crate(*this, {0, 0.25f, 0});
  BoxCollider& sensor = Box("sensor", {0, 0.5f, 0}, {3, 3, 3});
  sensor.SetTrigger(true);
  BoxCollider& wall = Box("wall", {3, 0.5f, 0}, {1, 1, 1});
  Steps(10);
  rb.Sleep();
  sensor.transform().SetPosition({0.5f, 0.5f, 0});
  Steps(2);
  EXPECT_TRUE(rb.IsSleeping());
  // Still found by queries where it went.
  EXPECT_EQ(physics.OverlapSphere({1.9f, 0.5f, 0}, 0.1f).size(), 1u);
  wall.transform().SetPosition({0.6f, 0.5f, 0});  // shoved into the crate
  Steps(2);
  EXPECT_FALSE(rb.IsSleeping());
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

// Names of the colliders of a query, in its order.
std::vector<std::string> Names(const std::vector<Collider*>& found) {
  std::vector<std::string> out;
  for (Collider* c : found) out.push_back(c->gameObject().name);
  return out;
}

// A query on "Player" alone takes the short way; one on "Player" and "Default" (with many
// colliders behind it) walks the broad phase. Both must name the same "Player" colliders.
TEST_F(RestTest, FewColliderLayerQueryAnswersAsTheBroadPhaseDoes) {
  for (int i = 0; i < 60; ++i)
    Box("crowd" + std::to_string(i), {static_cast<float>(i % 10) * 3 - 15, 0, (i / 10) * 3.0f},
        {1, 1, 1});
  Box("standing", {0, 0, 0}, {1, 2, 1}, Layers::Player);
  Ball("far", {40, 0, 0}, 0.5f, Layers::Player);
  Box("sensor", {3, 0, 3}, {2, 2, 2}, Layers::Player).SetTrigger(true);
  // A collider that is part of a moving body.
  GameObject& walker = e().CreateObject("walker");
  walker.layer = Layers::Player;
  walker.transform().SetPosition({-6, 2, 0});
  walker.AddComponent<CapsuleCollider>(Vector3::zero(), 0.3f, 1.8f);
  walker.AddComponent<Rigidbody>(70.0f);
  // Layers changed after the colliders joined, both ways.
  BoxCollider& joined = Box("joined", {6, 0, 0}, {1, 1, 1});
  BoxCollider& left = Box("left", {0, 0, 6}, {1, 1, 1}, Layers::Player);
  Steps(10);  // the walker falls a little: its bounds move with it
  joined.gameObject().layer = Layers::Player;
  left.gameObject().layer = Layers::Default;
  // Gone or going: never reported.
  Box("disabled", {1, 0, -2}, {1, 1, 1}, Layers::Player).SetEnabled(false);
  e().Destroy(&Box("dying", {-1, 0, -2}, {1, 1, 1}, Layers::Player).gameObject());

  const unsigned player = Layers::Bit(Layers::Player);
  const unsigned wide = player | Layers::Bit(Layers::Default);
  const struct {
    Vector3 center;
    float radius;
  } cases[] = {
      {{0, 0, 0}, 0.1f},   {{0, 0, 0}, 20},     {{2, 0, 0}, 1.5f}, {{2, 0, 0}, 1.49f},
      {{-6, 1, 0}, 0.5f},  {{-6, 5, 0}, 1},     {{6, 0, 0}, 0.6f}, {{0, 0, 6}, 3},
      {{39, 0, 0}, 0.5f},  {{38, 0, 0}, 1.49f}, {{3, 0, 3}, 0.2f}, {{1, 0, -2}, 0.7f},
      {{-1, 0, -2}, 0.7f}, {{0, 30, 0}, 29.5f}, {{20, 0, 0}, 100},
  };
  // The wide query's answer, less what is not on "Player".
  auto onPlayer = [](std::vector<Collider*> v) {
    v.erase(std::remove_if(v.begin(), v.end(),
                           [](Collider* c) { return c->gameObject().layer != Layers::Player; }),
            v.end());
    return Names(v);
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Names(physics.OverlapSphere(k.center, k.radius, player)),
              onPlayer(physics.OverlapSphere(k.center, k.radius, wide)))
        << "case " << (&k - cases);
    EXPECT_EQ(Names(physics.OverlapSphere(k.center, k.radius, player, QueryTriggers::Ignore)),
              onPlayer(physics.OverlapSphere(k.center, k.radius, wide, QueryTriggers::Ignore)))
        << "case " << (&k - cases) << " without triggers";
  }
  // The whole sphere around everything names each "Player" collider once, in join order.
  EXPECT_EQ(Names(physics.OverlapSphere({0, 0, 0}, 100, player)),
            (std::vector<std::string>{"standing", "far", "sensor", "walker", "joined"}));
}

}  // namespace
}  // namespace mm::physicstest
