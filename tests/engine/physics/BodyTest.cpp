// Rigid bodies: falling and resting, kinematic moves, impulses, compound bodies, and the
// transform kept in step both ways.
#include "PhysicsFixture.h"

namespace mm::physicstest {
namespace {

using BodyTest = PhysicsTest;

Rigidbody& Crate(PhysicsTest& t, Vector3 pos, float mass = 1, Vector3 size = {0.5f, 0.5f, 0.5f}) {
  BoxCollider& b = t.Box("crate", pos, size, Layers::Items);
  return b.gameObject().AddComponent<Rigidbody>(mass);
}

TEST_F(BodyTest, DynamicBodyFallsAndRestsOnTheGround) {
  Ground();
  Rigidbody& rb = Crate(*this, {0, 5, 0});
  Steps(1);
  EXPECT_LT(rb.transform().position().y, 5.0f);  // the transform follows each step
  Steps(200);
  EXPECT_NEAR(rb.transform().position().y, 0.25f, 0.02f);
  EXPECT_NEAR(rb.velocity().magnitude(), 0.0f, 0.05f);
  // The query world sees it where it rests.
  auto hit = physics.Raycast({0, 3, 0}, Vector3::down(), 10, Layers::Bit(Layers::Items));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.5f, 0.02f);
}

TEST_F(BodyTest, KinematicBodyDoesNotFallAndMovesAtTheNextStep) {
  Ground();
  Rigidbody& rb = Crate(*this, {0, 5, 0});
  rb.SetKinematic(true);
  Steps(20);
  EXPECT_EQ(rb.transform().position(), (Vector3{0, 5, 0}));
  rb.MovePosition({3, 5, 0});
  rb.MoveRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(rb.position(), (Vector3{0, 5, 0}));  // not before the step
  Steps(1);
  EXPECT_NEAR(rb.position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(rb.rotation(), Quaternion::Euler(0, 90, 0)), 0.0f, 0.1f);
  EXPECT_EQ(physics.OverlapSphere({3, 5, 0}, 0.1f).size(), 1u);
  // Forces do nothing to it.
  rb.AddImpulse({100, 0, 0});
  Steps(5);
  EXPECT_NEAR(rb.position().x, 3.0f, 1e-5f);
}

// A kinematic body pushes dynamic ones out of its way and is not pushed back.
TEST_F(BodyTest, KinematicBodyPushesDynamicBodiesAndIsNotPushed) {
  Ground();
  Rigidbody& crate = Crate(*this, {0, 0.25f, 2});
  GameObject& door = e().CreateObject("Door");
  door.transform().SetPosition({0, 1, 0});
  door.AddComponent<BoxCollider>(Vector3::zero(), Vector3{3, 2, 0.2f});
  Rigidbody& paddle = door.AddComponent<Rigidbody>(20.0f);
  paddle.SetKinematic(true);
  Steps(10);
  for (int i = 0; i < 100; ++i) {
    paddle.MovePosition(paddle.position() + Vector3{0, 0, 0.04f});
    Steps(1);
  }
  EXPECT_NEAR(paddle.position().z, 4.0f, 1e-3f);
  EXPECT_GT(crate.position().z, 4.1f);  // pushed ahead of it
  // A heavy dynamic body dropped on the kinematic one leaves it where it is.
  Rigidbody& rock = Crate(*this, {0, 4, 4}, 500, {1, 1, 1});
  Steps(100);
  EXPECT_NEAR(paddle.position().y, 1.0f, 1e-5f);
  EXPECT_NEAR(paddle.position().z, 4.0f, 1e-3f);
  EXPECT_GT(rock.position().y, 1.5f);  // it lies on top
}

TEST_F(BodyTest, TriggersLetBodiesThroughUntilMadeSolid) {
  Ground();
  BoxCollider& zone = Box("zone", {0, 1, 0}, {4, 0.2f, 4});
  zone.SetTrigger(true);
  Rigidbody& a = Crate(*this, {0, 3, 0});
  Steps(150);
  EXPECT_NEAR(a.position().y, 0.25f, 0.02f);  // fell through the trigger to the ground
  zone.SetTrigger(false);
  Rigidbody& b = Crate(*this, {1, 3, 1});
  Steps(150);
  EXPECT_NEAR(b.position().y, 1.35f, 0.02f);  // rests on the zone now
  // A trigger under a body is not part of it: the body's mass centre ignores it.
  GameObject& sensor = e().CreateObject("sensor", &b.transform());
  sensor.transform().SetLocalPosition({5, 0, 0});
  sensor.AddComponent<SphereCollider>(Vector3::zero(), 1.0f).SetTrigger(true);
  physics.SyncTransforms();
  EXPECT_NEAR(b.centerOfMass().x, 0.0f, 1e-4f);
  EXPECT_EQ(sensor.GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
}

TEST_F(BodyTest, ImpulseGivesOneKilogramFiveMetresPerSecond) {
  Rigidbody& rb = Crate(*this, {0, 10, 0}, 1);
  rb.SetUseGravity(false);
  rb.AddForce(Vector3{0, 0, 5}, ForceMode::Impulse);
  EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-5f);  // an instant change
  Steps(50);
  EXPECT_NEAR(rb.position().z, 5.0f, 0.01f);
  // Heavier bodies leave slower; a velocity change ignores the mass.
  Rigidbody& heavy = Crate(*this, {5, 10, 0}, 4);
  heavy.AddImpulse({0, 0, 5});
  EXPECT_NEAR(heavy.velocity().z, 1.25f, 1e-5f);
  heavy.AddForce({0, 0, 5}, ForceMode::VelocityChange);
  EXPECT_NEAR(heavy.velocity().z, 6.25f, 1e-5f);
}

// An item in the hand is a kinematic child of the hand; dropping it frees it and throws it.
TEST_F(BodyTest, DroppedItemIsFreedAndThrownByItsImpulse) {
  Ground();
  GameObject& hand = e().CreateObject("takePosition");
  hand.transform().SetPosition({0, 1.5f, 0});
  Rigidbody& rb = Crate(*this, {10, 0.25f, 10});
  Steps(5);
  rb.SetKinematic(true);
  rb.transform().SetParent(&hand.transform(), false);
  rb.transform().SetLocalPosition(Vector3::zero());
  Steps(10);
  EXPECT_NEAR(rb.position().y, 1.5f, 1e-5f);  // held: no falling
  hand.transform().SetPosition({2, 1.5f, 0});
  Steps(1);
  EXPECT_NEAR(rb.position().x, 2.0f, 1e-5f);

  rb.transform().SetParent(nullptr);
  rb.SetKinematic(false);
  rb.AddForce(Vector3::forward() * 5, ForceMode::Impulse);
  EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-4f);
  Steps(1);
  EXPECT_GT(rb.position().z, 0.05f);
  Steps(100);
  EXPECT_NEAR(rb.position().y, 0.25f, 0.05f);  // landed
  EXPECT_NEAR(rb.position().x, 2.0f, 0.05f);   // thrown forward only, whatever the hand did
}

TEST_F(BodyTest, MovingADynamicBodysTransformTeleportsItAndKeepsItsVelocity) {
  Rigidbody& rb = Crate(*this, {0, 0, 0});
  rb.SetUseGravity(false);
  rb.SetVelocity({1, 0, 0});
  Steps(1);
  rb.transform().SetPosition({100, 0, 0});
  EXPECT_EQ(physics.OverlapSphere({100, 0, 0}, 0.1f).size(), 1u);
  Steps(50);
  EXPECT_NEAR(rb.position().x, 101.0f, 0.01f);
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
}

TEST_F(BodyTest, CompoundBodyCarriesItsChildCollidersAndFallsAsOne) {
  Ground();
  GameObject& root = e().CreateObject("cart");
  root.transform().SetPosition({0, 3, 0});
  root.AddComponent<BoxCollider>(Vector3::zero(), Vector3{2, 0.2f, 1});
  GameObject& mast = e().CreateObject("mast", &root.transform());
  mast.transform().SetLocalPosition({0, 0.6f, 0});
  mast.AddComponent<BoxCollider>(Vector3::zero(), Vector3{0.2f, 1, 0.2f});
  root.AddComponent<Rigidbody>(10.0f);
  Steps(200);
  EXPECT_NEAR(root.transform().position().y, 0.1f, 0.03f);
  EXPECT_NEAR(mast.transform().position().y, 0.7f, 0.03f);
  auto hit = physics.Raycast({0, 5, 0}, Vector3::down(), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject().name, "mast");
  EXPECT_NEAR(hit->point.y, 1.2f, 0.03f);
}

// Limbs of a creature: kinematic bodies under a root that is moved each step.
TEST_F(BodyTest, KinematicChildBodiesFollowAMovedRoot) {
  GameObject& root = e().CreateObject("MonsterRabbit");
  root.AddComponent<CapsuleCollider>(Vector3{0, 1, 0}, 0.4f, 2.0f);
  Rigidbody& rb = root.AddComponent<Rigidbody>(60.0f);
  rb.SetKinematic(true);
  GameObject& limb = e().CreateObject("Leg", &root.transform());
  limb.transform().SetLocalPosition({0.3f, 0.5f, 0});
  SphereCollider& legCollider = limb.AddComponent<SphereCollider>(Vector3::zero(), 0.1f);
  Rigidbody& leg = limb.AddComponent<Rigidbody>(5.0f);
  leg.SetKinematic(true);
  legCollider.SetEnabled(false);
  for (int i = 1; i <= 10; ++i) {
    rb.MovePosition(rb.position() + Vector3{0, 0, 0.1f});
    Steps(1);
  }
  EXPECT_NEAR(root.transform().position().z, 1.0f, 1e-4f);
  EXPECT_NEAR(limb.transform().position().z, 1.0f, 1e-4f);
  EXPECT_TRUE(physics.OverlapSphere({0.3f, 0.5f, 1.0f}, 0.05f, Layers::All).size() ==
              1u);  // the root's capsule
  legCollider.SetEnabled(true);
  auto found = physics.OverlapSphere({0.3f, 0.5f, 1.0f}, 0.05f);
  EXPECT_EQ(found.size(), 2u);
  // Death: the limb goes limp and falls away from the still root.
  leg.SetKinematic(false);
  Steps(30);
  EXPECT_LT(limb.transform().position().y, 0.0f);
  EXPECT_NEAR(root.transform().position().y, 0.0f, 1e-5f);
}

TEST_F(BodyTest, LayersKeptApartByTheMatrixPassThroughEachOther) {
  Ground();
  physics.SetLayerCollision(Layers::Items, Layers::Ground, false);
  EXPECT_FALSE(physics.LayersCollide(Layers::Ground, Layers::Items));
  Rigidbody& rb = Crate(*this, {0, 2, 0});
  Steps(100);
  EXPECT_LT(rb.position().y, -2.0f);
  physics.SetLayerCollision(Layers::Items, Layers::Ground, true);
  Rigidbody& other = Crate(*this, {5, 2, 0});
  Steps(100);
  EXPECT_NEAR(other.position().y, 0.25f, 0.02f);
}

TEST_F(BodyTest, BodyRestingOnARemovedFloorFalls) {
  BoxCollider& floor = Ground();
  Rigidbody& rb = Crate(*this, {0, 0.3f, 0});
  Steps(300);  // long enough to fall asleep
  const float rest = rb.position().y;
  e().Destroy(&floor.gameObject());
  Steps(50);
  EXPECT_LT(rb.position().y, rest - 1.0f);
}

TEST_F(BodyTest, NothingMovesWhileTimeIsStopped) {
  Rigidbody& rb = Crate(*this, {0, 5, 0});
  e().SetTimeScale(0);
  Steps(50);
  EXPECT_EQ(rb.position(), (Vector3{0, 5, 0}));
  e().SetTimeScale(1);
  Steps(5);
  EXPECT_LT(rb.position().y, 5.0f);
}

TEST_F(BodyTest, DeactivatedBodyKeepsItsVelocityForLater) {
  Rigidbody& rb = Crate(*this, {0, 0, 0});
  rb.SetUseGravity(false);
  rb.SetVelocity({2, 0, 0});
  Steps(1);
  rb.gameObject().SetActive(false);
  EXPECT_TRUE(physics.OverlapSphere(rb.position(), 0.1f).empty());
  Steps(10);
  rb.gameObject().SetActive(true);
  Steps(1);
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
}

TEST_F(BodyTest, CentreOfMassIsTheCollidersCentreUntilSet) {
  GameObject& o = e().CreateObject("lopsided");
  o.AddComponent<BoxCollider>(Vector3{1, 0, 0}, Vector3{1, 1, 1});
  Rigidbody& rb = o.AddComponent<Rigidbody>(1.0f);
  physics.SyncTransforms();
  EXPECT_NEAR(rb.centerOfMass().x, 1.0f, 1e-5f);
  rb.SetCenterOfMass({0, -0.5f, 0});
  physics.SyncTransforms();
  EXPECT_EQ(rb.centerOfMass(), (Vector3{0, -0.5f, 0}));
  // The body frame moved, not the object.
  EXPECT_EQ(o.transform().position(), Vector3::zero());
  EXPECT_EQ(physics.OverlapSphere({1, 0, 0}, 0.1f).size(), 1u);
}

TEST_F(BodyTest, WithoutAPhysicsServiceComponentsStillWork) {
  test::TestEngine bare;
  GameObject& o = bare->CreateObject("o");
  BoxCollider& b = o.AddComponent<BoxCollider>(Vector3::zero(), Vector3{2, 2, 2});
  Rigidbody& rb = o.AddComponent<Rigidbody>(1.0f);
  rb.MovePosition({1, 2, 3});
  EXPECT_EQ(o.transform().position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(b.bounds().center, (Vector3{1, 2, 3}));
  rb.AddImpulse({1, 0, 0});
  EXPECT_EQ(rb.velocity(), (Vector3{1, 0, 0}));
  bare->RunFrames(5, 0.02f);
}

}  // namespace
}  // namespace mm::physicstest
