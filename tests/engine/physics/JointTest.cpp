// Joints: bodies hang together at their pivot under gravity, within their limits, and let go
// cleanly when a body is disabled or destroyed.
#include "PhysicsFixture.h"

namespace mm::physicstest {
namespace {

class JointTest : public PhysicsTest {
 protected:
  Rigidbody& Body(const std::string& name, Vector3 pos, Vector3 size, bool kinematic = false,
                  Transform* parent = nullptr) {
    BoxCollider& box = Box(name, pos, size, Layers::Default, parent);
    auto& rb = box.gameObject().AddComponent<Rigidbody>(1.0f);
    rb.SetKinematic(kinematic);
    return rb;
  }
  // A joint on `child` tying it to `to` at the world point `pivot`.
  Joint& Tie(Rigidbody& child, Rigidbody& to, Vector3 pivot, Joint::Type type = Joint::Type::Ball,
             Vector3 axis = Vector3::right()) {
    GameObject& o = child.gameObject();
    o.SetActive(false);  // settings first, then the joint takes hold
    auto& j = o.AddComponent<Joint>();
    j.type = type;
    j.connectedBody = &to;
    j.anchor = o.transform().InverseTransformPoint(pivot);
    j.axis = axis;
    o.SetActive(true);
    return j;
  }
  static float Gap(const Joint& j) {
    return (j.worldAnchor() - j.connectedWorldAnchor()).magnitude();
  }
};

TEST_F(JointTest, BallJointHoldsAHangingBodyAtItsPivot) {
  Rigidbody& hook = Body("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
  Rigidbody& weight = Body("Weight", {1, 5, 0}, {0.3f, 0.3f, 0.3f});
  Joint& j = Tie(weight, hook, {0, 5, 0});
  j.useLimits = false;
  Steps(1);
  EXPECT_TRUE(j.isHolding());
  EXPECT_EQ(physics.holdingJointCount(), 1);
  // It swings down and up again, 1 m from the hook all the way, instead of falling away.
  float lowest = 5, worst = 0;
  for (int i = 0; i < 250; ++i) {
    Steps(1);
    lowest = std::min(lowest, weight.position().y);
    worst = std::max(worst, std::abs(Vector3::Distance(weight.position(), {0, 5, 0}) - 1));
    worst = std::max(worst, Gap(j));
  }
  EXPECT_LT(lowest, 4.05f);
  EXPECT_LT(worst, 0.03f);
}

TEST_F(JointTest, ConeLimitKeepsTheTwistAxisWithinItsSwing) {
  // A rod held at its top end by a ball joint whose twist axis points along the rod (+x,
  // sideways); gravity pulls it down, the limit stops it 30 degrees below the horizontal.
  Rigidbody& hook = Body("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
  Rigidbody& rod = Body("Rod", {0.5f, 5, 0}, {1, 0.1f, 0.1f});
  rod.gameObject().SetActive(false);
  auto& j = rod.gameObject().AddComponent<Joint>();
  j.connectedBody = &hook;
  j.anchor = {-0.5f, 0, 0};
  j.axis = Vector3::right();
  j.swingLimit = 30;
  j.twistLimit = 10;
  rod.gameObject().SetActive(true);
  Steps(300);
  const Vector3 along = rod.transform().right();
  const float below = std::asin(std::clamp(-along.y, -1.0f, 1.0f)) * kRad2Deg;
  EXPECT_GT(below, 20.0f);
  EXPECT_LT(below, 34.0f);
  EXPECT_LT(Gap(j), 0.03f);
}

TEST_F(JointTest, HingeTurnsOnlyAboutItsAxisWithinItsLimits) {
  // A door-like plate on a hinge about z at its left edge: it falls about z only, and stops
  // at the limit.
  Rigidbody& frame = Body("Frame", {0, 5, 0}, {0.1f, 0.1f, 0.1f}, true);
  Rigidbody& plate = Body("Plate", {0.5f, 5, 0}, {1, 0.05f, 0.4f});
  plate.gameObject().SetActive(false);
  auto& j = plate.gameObject().AddComponent<Joint>();
  j.type = Joint::Type::Hinge;
  j.connectedBody = &frame;
  j.anchor = {-0.5f, 0, 0};
  j.axis = Vector3::forward();
  j.minAngle = -40;
  j.maxAngle = 40;
  plate.gameObject().SetActive(true);
  Steps(300);
  const Quaternion q = plate.rotation();
  // Still turned about z alone: its z axis has not moved.
  EXPECT_NEAR(Vector3::Dot(q * Vector3::forward(), Vector3::forward()), 1.0f, 1e-3f);
  const Vector3 along = q * Vector3::right();
  const float below = std::asin(std::clamp(-along.y, -1.0f, 1.0f)) * kRad2Deg;
  EXPECT_NEAR(below, 40.0f, 4.0f);
  EXPECT_LT(Gap(j), 0.03f);
}

TEST_F(JointTest, ChainFallsOnTheGroundAndStaysTogether) {
  Ground();
  std::vector<Rigidbody*> links;
  std::vector<Joint*> joints;
  for (int i = 0; i < 5; ++i)
    links.push_back(
        &Body("Link", {0.6f * static_cast<float>(i), 3 + 0.2f * i, 0}, {0.5f, 0.2f, 0.2f}));
  for (int i = 1; i < 5; ++i)
    joints.push_back(&Tie(*links[i], *links[i - 1], {0.6f * i - 0.3f, 3 + 0.2f * i - 0.1f, 0}));
  Steps(300);
  for (Joint* j : joints) EXPECT_LT(Gap(*j), 0.05f);
  for (Rigidbody* l : links) {
    EXPECT_LT(l->position().y, 0.5f);  // down on the ground
    EXPECT_GT(l->position().y, 0.0f);  // not through it
  }
  for (int i = 1; i < 5; ++i)
    EXPECT_LT(Vector3::Distance(links[i]->position(), links[i - 1]->position()), 0.9f);
}

TEST_F(JointTest, KinematicLimbsFollowThenGoLimpAndHangTogether) {
  // A ragdoll's life: limbs kinematic under a moving root, colliders off; at death the limbs
  // turn dynamic and their colliders come on (which moves their centres of mass).
  Ground();
  GameObject& root = e().CreateObject("Creature");
  root.transform().SetPosition({0, 2, 0});
  GameObject& torsoObject = e().CreateObject("Torso", &root.transform());
  torsoObject.transform().SetLocalPosition({0, 0, 0});
  auto& torso = torsoObject.AddComponent<Rigidbody>(5.0f);
  torso.SetKinematic(true);
  auto& torsoBox =
      torsoObject.AddComponent<BoxCollider>(Vector3{0, 0.1f, 0}, Vector3{0.4f, 0.4f, 0.8f});
  torsoBox.SetEnabled(false);
  GameObject& headObject = e().CreateObject("Head", &torsoObject.transform());
  headObject.transform().SetLocalPosition({0, 0.3f, 0.6f});
  auto& head = headObject.AddComponent<Rigidbody>(1.0f);
  head.SetKinematic(true);
  auto& headBall = headObject.AddComponent<SphereCollider>(Vector3{0, 0.05f, 0.05f}, 0.2f);
  headBall.SetEnabled(false);
  Joint& neck = Tie(head, torso, {0, 2.2f, 0.4f});
  Steps(2);
  EXPECT_TRUE(neck.isHolding());
  for (int i = 0; i < 50; ++i) {
    root.transform().SetPosition({0.02f * static_cast<float>(i), 2, 0});
    Steps(1);
  }
  // The kinematic head went along with the root.
  EXPECT_NEAR(head.position().x, 0.98f, 1e-4f);
  EXPECT_NEAR(head.position().y, 2.3f, 1e-4f);

  torso.SetKinematic(false);
  head.SetKinematic(false);
  torsoBox.SetEnabled(true);
  headBall.SetEnabled(true);
  Steps(1);
  EXPECT_TRUE(neck.isHolding());
  EXPECT_EQ(physics.holdingJointCount(), 1);
  Steps(200);
  EXPECT_LT(Gap(neck), 0.03f);
  EXPECT_LT(torso.position().y, 0.5f);
  EXPECT_LT(head.position().y, 0.8f);
}

TEST_F(JointTest, ALimbThatNothingFeelsCatchesUpWithoutAKick) {
  // While a creature runs, its limbs have no colliders and hang only from kinematic limbs,
  // so the world may leave their poses behind; once a limb can be felt it stands where its
  // object is, at rest.
  Ground();
  GameObject& root = e().CreateObject("Creature");
  root.transform().SetPosition({0, 0.6f, 0});
  auto& torso = Body("Torso", {0, 0.6f, 0}, {0.4f, 0.4f, 0.8f}, true, &root.transform());
  torso.gameObject().GetComponent<BoxCollider>()->SetEnabled(false);
  GameObject& headObject = e().CreateObject("Head", &torso.transform());
  headObject.transform().SetLocalPosition({0, 0.1f, 0.6f});
  auto& head = headObject.AddComponent<Rigidbody>(1.0f);
  head.SetKinematic(true);
  auto& headBall = headObject.AddComponent<SphereCollider>(Vector3::zero(), 0.2f);
  headBall.SetEnabled(false);
  Joint& neck = Tie(head, torso, {0, 0.7f, 0.4f});
  Steps(2);
  ASSERT_TRUE(neck.isHolding());
  for (int i = 1; i <= 50; ++i) {  // a 20 m run
    root.transform().SetPosition({0.4f * static_cast<float>(i), 0.6f, 0});
    Steps(1);
  }
  // The torso goes limp under the still kinematic head: it hangs from the head as it stands
  // and is not flung along by the 20 m the head's pose had to catch up.
  torso.SetKinematic(false);
  torso.gameObject().GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_TRUE(neck.isHolding());
  EXPECT_LT(torso.velocity().magnitude(), 2.0f);
  EXPECT_LT(Gap(neck), 0.05f);
  // Once the head has a collider it stands where its object is.
  const Vector3 at = head.position();
  headBall.SetEnabled(true);
  Steps(1);
  auto hit = physics.Raycast(at + Vector3{0, 3, 0}, Vector3::down(), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.get(), &headBall);
  EXPECT_NEAR(hit->point.y, at.y + 0.2f, 0.02f);
  // And it keeps up with its object from then on.
  headObject.transform().SetPosition(at + Vector3{3, 0, 0});
  Steps(2);
  const Vector3 now = head.position();
  ASSERT_GT(now.x, at.x + 1);
  hit = physics.Raycast(now + Vector3{0, 3, 0}, Vector3::down(), 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.get(), &headBall);
}

TEST_F(JointTest, ALimbThatCaughtUpPushesWhatItMeets) {
  Ground();
  GameObject& root = e().CreateObject("Creature");
  root.transform().SetPosition({0, 0.3f, 0});
  auto& torso = root.AddComponent<Rigidbody>(5.0f);
  torso.SetKinematic(true);
  GameObject& pawObject = e().CreateObject("Paw", &root.transform());
  pawObject.transform().SetLocalPosition({0, 0, 0.5f});
  auto& paw = pawObject.AddComponent<Rigidbody>(1.0f);
  paw.SetKinematic(true);
  auto& pawBall = pawObject.AddComponent<SphereCollider>(Vector3::zero(), 0.25f);
  pawBall.SetEnabled(false);
  Tie(paw, torso, {0, 0.3f, 0.3f});
  Steps(2);
  for (int i = 1; i <= 10; ++i) {  // the paw's pose waits
    root.transform().SetPosition({0.5f * static_cast<float>(i), 0.3f, 0});
    Steps(1);
  }
  // A crate ahead of the paw, left until it sleeps.
  Rigidbody& crate = Body("Crate", {5, 0.2f, 3}, {0.4f, 0.4f, 0.4f});
  Steps(200);
  const Vector3 crateAt = crate.position();
  pawBall.SetEnabled(true);
  Steps(1);
  for (int i = 1; i <= 40; ++i) {  // the paw walks through where the crate stands
    root.transform().SetPosition({5, 0.3f, 0.1f * static_cast<float>(i)});
    Steps(1);
  }
  EXPECT_GT(Vector3::Distance(crate.position(), crateAt), 0.2f) << "the crate was pushed";
}

TEST_F(JointTest, DisabledBodyLetsGoUntilItIsBack) {
  Rigidbody& hook = Body("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
  Rigidbody& weight = Body("Weight", {0, 4, 0}, {0.3f, 0.3f, 0.3f});
  Joint& j = Tie(weight, hook, {0, 5, 0});
  Steps(5);
  ASSERT_TRUE(j.isHolding());
  EXPECT_NEAR(weight.position().y, 4, 0.01f);  // at rest below the hook from the start
  hook.SetEnabled(false);
  EXPECT_FALSE(j.isHolding());
  EXPECT_EQ(physics.holdingJointCount(), 0);
  Steps(10);
  EXPECT_LT(weight.position().y, 3.9f);  // fell freely
  EXPECT_FALSE(j.broken());
  // Back at the hook: it takes hold again with the rest pose it first had.
  weight.transform().SetPosition({0, 4, 0});
  weight.SetVelocity(Vector3::zero());
  hook.SetEnabled(true);
  Steps(100);
  EXPECT_TRUE(j.isHolding());
  EXPECT_NEAR(Vector3::Distance(weight.position(), {0, 5, 0}), 1.0f, 0.05f);
}

TEST_F(JointTest, DestroyingEitherSideLeavesNoConstraintBehind) {
  for (int side = 0; side < 3; ++side) {
    SCOPED_TRACE(side);
    Rigidbody& hook = Body("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
    Rigidbody& weight = Body("Weight", {0, 4, 0}, {0.3f, 0.3f, 0.3f});
    Joint& j = Tie(weight, hook, {0, 5, 0});
    Ref<Joint> joint = &j;
    Steps(5);
    ASSERT_EQ(physics.holdingJointCount(), 1);
    if (side == 0) {
      e().Destroy(&hook.gameObject());  // the body it hangs from
    } else if (side == 1) {
      e().Destroy(&weight.gameObject());  // its own body, joint and all
    } else {
      e().Destroy(&hook);  // only the other body's component
    }
    const float before = weight.gameObject().pendingDestroy() ? 0 : weight.position().y;
    Steps(20);
    EXPECT_EQ(physics.holdingJointCount(), 0);
    if (side != 1) {
      EXPECT_TRUE(joint->broken());
      EXPECT_FALSE(joint->isHolding());
      EXPECT_LT(joint->gameObject().transform().position().y, before - 0.1f);  // it falls
      e().Destroy(&joint->gameObject());
    } else {
      EXPECT_FALSE(joint);
      e().Destroy(&hook.gameObject());
    }
    Steps(1);
  }
}

TEST_F(JointTest, BodiesDestroyedTogetherWithTheWorldRunning) {
  // Limbs tied in both directions, destroyed in one frame with the joints: no dangling link.
  GameObject& root = e().CreateObject("Root");
  Rigidbody& a = Body("A", {0, 3, 0}, {0.3f, 0.3f, 0.3f}, false, &root.transform());
  Rigidbody& b = Body("B", {0.5f, 3, 0}, {0.3f, 0.3f, 0.3f}, false, &root.transform());
  Rigidbody& c = Body("C", {1.0f, 3, 0}, {0.3f, 0.3f, 0.3f}, false, &root.transform());
  Tie(b, a, {0.25f, 3, 0});
  Tie(c, b, {0.75f, 3, 0});
  Tie(a, c, {0.5f, 3, 0.5f});  // a loop
  Steps(10);
  EXPECT_EQ(physics.holdingJointCount(), 3);
  e().Destroy(&root, 0.1f);
  Steps(20);
  EXPECT_EQ(physics.holdingJointCount(), 0);
  physics.SyncTransforms();
}

TEST_F(JointTest, JointWithoutBodiesWaitsAndDoesNothing) {
  GameObject& lone = e().CreateObject("Lone");
  auto& j = lone.AddComponent<Joint>();
  Steps(3);
  EXPECT_FALSE(j.isHolding());
  EXPECT_FALSE(j.broken());
  Rigidbody& self = lone.AddComponent<Rigidbody>();
  j.connectedBody = &self;  // tied to itself: ignored
  Steps(3);
  EXPECT_FALSE(j.isHolding());
  EXPECT_EQ(physics.holdingJointCount(), 0);
}

}  // namespace
}  // namespace mm::physicstest
