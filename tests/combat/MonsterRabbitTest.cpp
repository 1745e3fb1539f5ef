#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"
#include "player/PlayerHealthSystems.h"

namespace mm::test {
namespace {

using State = MonsterRabbit::State;
constexpr float kDt = 0.02f;

struct RabbitWorld {
  // The on-foot player: its collider on "Player" on the object that holds the health.
  GameObject& Player(Vector3 at) {
    auto& lose = w.e().CreateObject("PanelLose");
    lose.SetActive(false);
    auto& p = w.e().CreateObject("Player");
    p.layer = Layers::Player;
    p.transform().SetPosition(at);
    p.AddComponent<platform::CapsuleCollider>(Vector3{0, 0.9f, 0}, 0.3f, 1.8f);
    health = &p.AddComponent<PlayerHealthSystems>();
    health->panelLose = &lose;
    player = &p;
    return p;
  }
  int Roars() const { return w.Played("Roar1") + w.Played("Roar2") + w.Played("Roar3"); }
  void Frames(int n) { w.e().RunFrames(n, kDt); }

  CombatWorld w;
  GameObject* player = nullptr;
  PlayerHealthSystems* health = nullptr;
};

class RabbitTest : public ::testing::Test, public RabbitWorld {};

TEST_F(RabbitTest, CreationStiffensTheLimbsAndDrawsTheFirstRoarInterval) {
  Random expected(12345);
  const float firstRoar = expected.Range(5.0f, 15.0f);
  auto r = MakeRabbit(
      w.e(), {0, 0, 0}, [](MonsterRabbit&) {}, true, /*kinematicRoot=*/false);
  EXPECT_EQ(r.rabbit->rb(), r.rb);
  EXPECT_NE(r.rabbit->audioSource(), nullptr);
  EXPECT_FLOAT_EQ(r.rabbit->roarTimer(), firstRoar);
  EXPECT_EQ(r.rabbit->currentState(), State::Idle);
  EXPECT_FLOAT_EQ(r.rabbit->stateTimer(), 3);
  ASSERT_EQ(r.rabbit->ragdollRigidbodies().size(), 3u);
  ASSERT_EQ(r.rabbit->ragdollColliders().size(), 3u);
  EXPECT_FALSE(r.rb->isKinematic());  // the root keeps its scene setting
  EXPECT_TRUE(r.mainCollider->enabled());
  for (auto* b : r.limbBodies) EXPECT_TRUE(b->isKinematic());
  for (auto* c : r.limbColliders) EXPECT_FALSE(c->enabled());
}

TEST_F(RabbitTest, IdlesThenWandersThenIdlesAgain) {
  auto r = MakeRabbit(w.e(), {0, 0, 0});
  int frames = 0;
  while (r.rabbit->currentState() == State::Idle && frames < 300) {
    EXPECT_EQ(r.root->transform().position(), Vector3::zero());  // stands still
    Frames(1);
    ++frames;
    if (r.rabbit->currentState() == State::Idle) {
      EXPECT_FLOAT_EQ(r.animator->GetFloat("Move"), 0.5f);
    }
  }
  EXPECT_NEAR(frames * kDt, 3.0f, 0.03f);
  ASSERT_EQ(r.rabbit->currentState(), State::Wander);
  EXPECT_FLOAT_EQ(r.rabbit->stateTimer(), 5);
  Frames(1);
  EXPECT_FLOAT_EQ(r.animator->GetFloat("Move"), 1);
  const Vector3 dir = r.rabbit->wanderDirection();
  EXPECT_NEAR(dir.magnitude(), 1, 1e-5f);
  EXPECT_EQ(dir.y, 0);
  Frames(49);  // one second of walking at 2 m/s
  const Vector3 moved = r.root->transform().position();
  EXPECT_NEAR(moved.x, dir.x * 2, 1e-3f);
  EXPECT_NEAR(moved.z, dir.z * 2, 1e-3f);
  EXPECT_EQ(moved.y, 0);
  EXPECT_GT(Vector3::Dot(r.root->transform().forward(), dir), 0.99f);  // turned to walk
  Frames(198);
  EXPECT_EQ(r.rabbit->currentState(), State::Wander);
  Frames(4);  // the 5 s are over
  EXPECT_EQ(r.rabbit->currentState(), State::Idle);
  EXPECT_GT(r.rabbit->stateTimer(), 2.9f);
}

TEST_F(RabbitTest, WanderDirectionOfTinyDrawsIsZero) {
  EXPECT_EQ(MonsterRabbit::WanderDirectionFrom(0, 0), Vector3::zero());
  EXPECT_EQ(MonsterRabbit::WanderDirectionFrom(5e-6f, -5e-6f), Vector3::zero());
  const Vector3 d = MonsterRabbit::WanderDirectionFrom(-0.3f, 0.4f);
  EXPECT_NEAR(d.x, -0.6f, 1e-6f);
  EXPECT_NEAR(d.z, 0.8f, 1e-6f);
}

TEST_F(RabbitTest, SeesThePlayerWithinTwentyMetresAndChases) {
  struct Case {
    float distance;
    State expected;
  };
  for (Case c : {Case{19.5f, State::Chase}, Case{20.5f, State::Idle}, Case{1.5f, State::Attack}}) {
    SCOPED_TRACE(c.distance);
    RabbitWorld t;
    auto r = MakeRabbit(t.w.e(), {0, 0, 0});
    t.Player({0, 0, c.distance});
    t.Frames(1);
    EXPECT_EQ(r.rabbit->currentState(), c.expected);
    EXPECT_EQ(t.Roars(), c.expected == State::Idle ? 0 : c.expected == State::Attack ? 2 : 1);
    EXPECT_EQ(r.rabbit->player() != nullptr, c.expected != State::Idle);
  }
}

TEST_F(RabbitTest, RunsAtThePlayerThenStrikesAtOnceAndEveryTwoSeconds) {
  auto r = MakeRabbit(w.e(), {0, 0, 0});
  Player({0, 0, 12});
  Frames(1);
  ASSERT_EQ(r.rabbit->currentState(), State::Chase);
  Frames(1);
  EXPECT_FLOAT_EQ(r.animator->GetFloat("Move"), 1.5f);
  Frames(49);  // 1 s at 5 m/s
  EXPECT_NEAR(r.root->transform().position().z, 5.0f, 0.15f);
  EXPECT_GT(Vector3::Dot(r.root->transform().forward(), Vector3::forward()), 0.99f);
  // 10 m to go at 5 m/s: within 2 m after about 2 s.
  int frames = 0;
  while (r.rabbit->currentState() != State::Attack && frames < 200) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(r.rabbit->currentState(), State::Attack);
  EXPECT_FLOAT_EQ(health->healthPlayer, 80);  // the first strike comes at once
  EXPECT_TRUE(r.animator->IsTriggerSet("Attack"));
  const Vector3 standing = r.root->transform().position();
  const Quaternion facing = r.root->transform().rotation();
  Frames(98);  // 1.96 s
  EXPECT_FLOAT_EQ(health->healthPlayer, 80);
  Frames(4);
  EXPECT_FLOAT_EQ(health->healthPlayer, 60);
  // In Attack it stands still and does not turn, even as the player steps around it.
  player->transform().SetPosition(standing + Vector3{1.5f, 0, 0});
  Frames(50);
  EXPECT_EQ(r.root->transform().position(), standing);
  EXPECT_EQ(r.root->transform().rotation(), facing);
  Frames(100);
  EXPECT_FLOAT_EQ(health->healthPlayer, 40);
  Frames(100);
  EXPECT_FLOAT_EQ(health->healthPlayer, 20);
  Frames(100);
  EXPECT_FLOAT_EQ(health->healthPlayer, 0);
  Frames(100);
  EXPECT_FLOAT_EQ(health->healthPlayer, 0);  // never below 0
}

TEST_F(RabbitTest, StrikeWaitsOutTheCooldownFromTheLastOne) {
  auto r = MakeRabbit(w.e(), {0, 0, 0});
  Player({0, 0, 1});
  Frames(1);
  EXPECT_FLOAT_EQ(health->healthPlayer, 80);
  player->transform().SetPosition({0, 0, 5});  // steps back: Chase
  Frames(1);
  player->transform().SetPosition({0, 0, 1.5f});  // and in again 0.04 s after the strike
  Frames(1);
  EXPECT_EQ(r.rabbit->currentState(), State::Attack);
  EXPECT_FLOAT_EQ(health->healthPlayer, 80);
  Frames(95);  // 1.96 s after the first strike
  EXPECT_FLOAT_EQ(health->healthPlayer, 80);
  Frames(5);
  EXPECT_FLOAT_EQ(health->healthPlayer, 60);
}

TEST_F(RabbitTest, LosesThePlayerWhoGetsInTheCarAndRoarsAtTheNextSighting) {
  auto r = MakeRabbit(w.e(), {0, 0, 0});
  Player({0, 0, 1.5f});
  Frames(1);
  ASSERT_EQ(r.rabbit->currentState(), State::Attack);
  EXPECT_EQ(Roars(), 2);  // first sight, then the strike
  Frames(10);
  player->SetActive(false);  // in the car: the on-foot player is put away
  Frames(1);
  EXPECT_EQ(r.rabbit->currentState(), State::Idle);
  EXPECT_FLOAT_EQ(r.rabbit->stateTimer(), 3);
  EXPECT_FALSE(r.rabbit->hasSeenPlayer());
  EXPECT_EQ(r.rabbit->player(), nullptr);
  Frames(10);
  player->transform().SetPosition({0, 0, 10});
  player->SetActive(true);  // out of the car again
  w.audio->ClearEvents();
  Frames(1);
  EXPECT_EQ(r.rabbit->currentState(), State::Chase);
  EXPECT_EQ(Roars(), 1);
  Frames(1);
  EXPECT_EQ(Roars(), 1);  // once per sighting
}

TEST_F(RabbitTest, ChaseStopRangeDropsAPlayerFartherThanIt) {
  auto r = MakeRabbit(w.e(), {0, 0, 0}, [](MonsterRabbit& m) { m.chaseStopRange = 10; });
  Player({0, 0, 15});  // inside the 20 m sphere, beyond 10 m
  Frames(1);
  EXPECT_EQ(r.rabbit->currentState(), State::Idle);
  EXPECT_EQ(r.rabbit->player(), nullptr);
  EXPECT_EQ(Roars(), 0);
  player->transform().SetPosition({0, 0, 8});
  Frames(1);
  EXPECT_EQ(r.rabbit->currentState(), State::Chase);
}

TEST_F(RabbitTest, PlayerAboveSlowsOrStopsTheHorizontalRun) {
  struct Case {
    Vector3 player;
    float speed;  // expected horizontal m/s
  };
  // Straight above: no horizontal direction; 1 m aside and 10 m up: a tenth of the speed.
  for (Case c : {Case{{0, 10, 0}, 0.0f}, Case{{1, 10, 0}, 5.0f / std::sqrt(101.0f)}}) {
    SCOPED_TRACE(c.player.x);
    RabbitWorld t;
    auto r = MakeRabbit(t.w.e(), {0, 0, 0});
    const Quaternion facing = r.root->transform().rotation();
    t.Player(c.player);
    t.Frames(11);  // the first frame finds the player; then 0.2 s of Chase
    ASSERT_EQ(r.rabbit->currentState(), State::Chase);
    const Vector3 p = r.root->transform().position();
    EXPECT_NEAR(Vector3::HorizontalDistance(p, Vector3::zero()), c.speed * 0.2f,
                0.006f);  // it slows as it closes in
    EXPECT_EQ(p.y, 0);    // the code never changes the height
    if (c.speed == 0) {
      EXPECT_EQ(r.root->transform().rotation(), facing);
    }
  }
}

TEST_F(RabbitTest, NoTimedRoarInAttackUntilItLeaves) {
  auto r = MakeRabbit(w.e(), {0, 0, 0}, [](MonsterRabbit& m) {
    m.minRoarInterval = m.maxRoarInterval = 1;
    m.attackCooldown = 100;  // one strike only
  });
  Player({0, 0, 1.5f});
  Frames(1);
  EXPECT_EQ(Roars(), 2);  // first sight and the strike
  Frames(250);            // 5 s in Attack: the roar timer runs out and waits
  EXPECT_EQ(Roars(), 2);
  EXPECT_LT(r.rabbit->roarTimer(), -3.9f);
  player->transform().SetPosition({0, 0, 10});
  Frames(1);  // still Attack when the timers run: Chase from this step on
  EXPECT_EQ(r.rabbit->currentState(), State::Chase);
  EXPECT_EQ(Roars(), 2);
  Frames(1);
  EXPECT_EQ(Roars(), 3);
  EXPECT_FLOAT_EQ(r.rabbit->roarTimer(), 1);
}

TEST_F(RabbitTest, ThreeHitsKillAtTheNextFrameStepAndTheThirdStillRoars) {
  auto r = MakeRabbit(w.e(), {0, 0, 0});
  Frames(1);
  for (int i = 0; i < 3; ++i) {
    w.audio->ClearEvents();
    r.rabbit->TakeDamage(40);
    EXPECT_EQ(Roars(), 1) << i;
  }
  EXPECT_FLOAT_EQ(r.rabbit->health, -20);
  EXPECT_FALSE(r.rabbit->isDead());
  EXPECT_EQ(r.rabbit->currentState(), State::Idle);  // no turn on the attacker
  Frames(1);
  EXPECT_TRUE(r.rabbit->isDead());
  EXPECT_EQ(r.rabbit->currentState(), State::Dead);
  EXPECT_EQ(r.animator->currentState(), "Dead");
  w.audio->ClearEvents();
  r.rabbit->TakeDamage(40);  // a dead creature takes nothing and stays silent
  EXPECT_FLOAT_EQ(r.rabbit->health, -20);
  EXPECT_EQ(Roars(), 0);
}

TEST_F(RabbitTest, ZeroHealthInTheSceneDiesOnTheFirstFrameStep) {
  auto r = MakeRabbit(w.e(), {0, 0, 0}, [](MonsterRabbit& m) { m.health = 0; });
  Player({0, 0, 1.5f});
  Frames(1);
  EXPECT_TRUE(r.rabbit->isDead());
  EXPECT_FLOAT_EQ(health->healthPlayer, 100);  // it never struck
}

TEST_F(RabbitTest, GoesLimpAfterDeathAndIsRemovedFiveSecondsLater) {
  auto r = MakeRabbit(
      w.e(), {0, 0, 0}, [](MonsterRabbit&) {}, true, /*kinematicRoot=*/false);
  w.Ground(0);
  Frames(10);
  r.rabbit->health = 0;
  Frames(1);  // dies in this frame's step
  ASSERT_TRUE(r.rabbit->isDead());
  Ref<GameObject> root = r.root;
  Frames(19);  // 0.38 s
  EXPECT_TRUE(r.animator->enabled());
  for (auto* b : r.limbBodies) EXPECT_TRUE(b->isKinematic());
  Frames(2);  // 0.42 s
  EXPECT_FALSE(r.animator->enabled());
  EXPECT_TRUE(r.rb->isKinematic());
  EXPECT_TRUE(r.mainCollider->enabled());
  for (auto* b : r.limbBodies) EXPECT_FALSE(b->isKinematic());
  for (auto* c : r.limbColliders) EXPECT_TRUE(c->enabled());
  Frames(244);  // 5.3 s after death
  EXPECT_TRUE(root);
  Frames(10);  // 5.5 s
  EXPECT_FALSE(root);
}

TEST_F(RabbitTest, RestingBodySleepsAndWakesToWalkOrChase) {
  w.Ground(0);
  auto r = MakeRabbit(
      w.e(), {0, 2, 0}, [](MonsterRabbit&) {}, true, /*kinematicRoot=*/false);
  Frames(10);  // falling: never put to rest in the air
  EXPECT_FALSE(r.rb->IsSleeping());
  EXPECT_LT(r.rb->position().y, 1.9f);
  Frames(50);  // landed and still for a while, long before its Idle period ends
  ASSERT_EQ(r.rabbit->currentState(), State::Idle);
  EXPECT_TRUE(r.rb->IsSleeping());
  EXPECT_NEAR(r.rb->position().y, 0, 0.05f);

  while (r.rabbit->currentState() == State::Idle) Frames(1);
  ASSERT_EQ(r.rabbit->currentState(), State::Wander);
  ASSERT_NE(r.rabbit->wanderDirection(), Vector3::zero());
  const Vector3 from = r.rb->position();
  Frames(25);
  EXPECT_FALSE(r.rb->IsSleeping());
  EXPECT_NEAR(Vector3::HorizontalDistance(r.rb->position(), from), 1.0f, 0.05f);  // 2 m/s

  while (r.rabbit->currentState() == State::Wander) Frames(1);
  Frames(20);
  ASSERT_TRUE(r.rb->IsSleeping());
  const Vector3 rest = r.rb->position();
  Player(rest + Vector3{10, 0, 0});
  Frames(25);
  EXPECT_EQ(r.rabbit->currentState(), State::Chase);
  EXPECT_FALSE(r.rb->IsSleeping());
  // 5 m/s at the player from the step after it was seen.
  EXPECT_NEAR(r.rb->position().x - rest.x, 2.4f, 0.05f);
}

TEST_F(RabbitTest, SleepingCreatureShotDeadGoesLimp) {
  w.Ground(0);
  auto r = MakeRabbit(
      w.e(), {0, 0.05f, 0}, [](MonsterRabbit&) {}, true, /*kinematicRoot=*/false);
  Frames(30);
  ASSERT_TRUE(r.rb->IsSleeping());
  for (int i = 0; i < 3; ++i) r.rabbit->TakeDamage(40);
  Frames(1);
  ASSERT_TRUE(r.rabbit->isDead());
  Frames(21);
  EXPECT_TRUE(r.rb->isKinematic());
  const float headAt = r.limbBodies[0]->position().y;
  Frames(50);
  EXPECT_LT(r.limbBodies[0]->position().y, headAt - 0.5f);  // the head drops to the ground
}

TEST_F(RabbitTest, SilentCreatureDrawsNoClipIndex) {
  auto r = MakeRabbit(
      w.e(), {0, 0, 0}, [](MonsterRabbit&) {}, /*withClips=*/false);
  Random expected(12345);
  expected.Range(5.0f, 15.0f);  // the creation's roar interval
  r.rabbit->TakeDamage(10);
  EXPECT_EQ(w.e().random().NextU32(), expected.NextU32());
}

}  // namespace
}  // namespace mm::test
