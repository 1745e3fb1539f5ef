// Bodies are drawn between their last two fixed steps, evenly at any frame rate, while game
// code keeps reading the simulated pose.
#include <cmath>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/DrawnPose.h"

namespace mm::physicstest {
namespace {

struct InterpolationTest : PhysicsTest {
  // A ball gliding along +x at 10 m/s, no gravity, nothing in its way.
  GameObject& Glider() {
    GameObject& o = e().CreateObject("glider");
    o.AddComponent<SphereCollider>(Vector3::zero(), 0.5f);
    auto& rb = o.AddComponent<Rigidbody>(1.0f);
    rb.SetUseGravity(false);
    rb.SetDrag(0);
    rb.SetVelocity({10, 0, 0});
    return o;
  }
  Vector3 Drawn(const Transform& t) { return DrawnPosition(e(), t); }
};

TEST_F(InterpolationTest, DrawnPosesLieBetweenTheLastTwoStepsAndGameCodeReadsTheStep) {
  GameObject& g = Glider();
  GameObject& wheel = e().CreateObject("wheel", &g.transform());
  wheel.transform().SetLocalPosition({0, -1, 0});
  auto* body = g.GetComponent<Rigidbody>();
  float lastStep = 0, stepBefore = 0;
  for (float hz : {60.0f, 144.0f, 37.0f}) {
    for (int f = 0; f < 90; ++f) {
      const float x0 = g.transform().position().x;
      e().Tick(1 / hz);
      const float x = g.transform().position().x;
      if (x != x0) {  // one or two steps of 0.2 m each
        stepBefore = x - 10 * 0.02f;
        lastStep = x;
      }
      // The transform is the simulated pose: the body's own, after its last step.
      EXPECT_EQ(g.transform().position(), body->position());
      const float a = e().time().fixedStepFraction;
      ASSERT_GE(a, 0.0f);
      ASSERT_LE(a, 1.0f);
      const Vector3 d = Drawn(g.transform());
      if (f > 3) {
        EXPECT_GE(d.x, std::min(stepBefore, lastStep) - 1e-4f);
        EXPECT_LE(d.x, std::max(stepBefore, lastStep) + 1e-4f);
        EXPECT_NEAR(d.x, stepBefore + (lastStep - stepBefore) * a, 1e-3f);
      }
      // What hangs on the body is drawn with it.
      EXPECT_LT(Vector3::Distance(Drawn(wheel.transform()), d + Vector3(0, -1, 0)), 1e-4f);
    }
  }
}

TEST_F(InterpolationTest, MotionIsEvenAtSixtyFramesASecond) {
  GameObject& g = Glider();
  e().RunFrames(10, 1.0f / 60);
  std::vector<float> drawnSteps, simSteps;
  float lastDrawn = Drawn(g.transform()).x, lastSim = g.transform().position().x;
  for (int f = 0; f < 120; ++f) {
    e().Tick(1.0f / 60);
    const float d = Drawn(g.transform()).x, s = g.transform().position().x;
    drawnSteps.push_back(d - lastDrawn);
    simSteps.push_back(s - lastSim);
    lastDrawn = d;
    lastSim = s;
  }
  int still = 0;
  for (std::size_t i = 0; i < drawnSteps.size(); ++i) {
    EXPECT_NEAR(drawnSteps[i], 10.0f / 60, 2e-3f) << i;
    still += simSteps[i] == 0;
  }
  EXPECT_GT(still, 10);  // the steps themselves stand still one frame in six
}

TEST_F(InterpolationTest, ATeleportIsDrawnWhereTheGamePutsItAndAFollowerMovesWithTheBody) {
  GameObject& g = Glider();
  GameObject& camera = e().CreateObject("camera");
  camera.transform().SetPosition({-6, 2, 0});
  auto* drawn = e().Get<DrawnPoses>();
  ASSERT_NE(drawn, nullptr);
  drawn->DrawWith(camera.transform(), g.transform());
  e().RunFrames(7, 1.0f / 60);
  const Vector3 shift = Drawn(g.transform()) - g.transform().position();
  EXPECT_GT(shift.magnitude(), 1e-3f);  // this frame draws between steps
  EXPECT_LT(Vector3::Distance(Drawn(camera.transform()), camera.transform().position() + shift),
            1e-4f);
  drawn->StopDrawingWith(camera.transform());
  EXPECT_EQ(Drawn(camera.transform()), camera.transform().position());

  // Game code moves it: drawn there at once, and from there on without a smear.
  g.transform().SetPosition({100, 0, 0});
  EXPECT_EQ(Drawn(g.transform()), Vector3(100, 0, 0));
  e().Tick(1.0f / 60);
  EXPECT_GE(Drawn(g.transform()).x, 100.0f - 1e-4f);
  EXPECT_LT(Drawn(g.transform()).x, 101.0f);
  // A kinematic body is the game's to move: drawn where it is.
  g.GetComponent<Rigidbody>()->SetKinematic(true);
  e().RunFrames(3, 1.0f / 60);
  EXPECT_EQ(Drawn(g.transform()), g.transform().position());
}

}  // namespace
}  // namespace mm::physicstest
