// The car's vehicle controller: engine start and stop, fuel, driving on a flat road.
#include <algorithm>

#include "PhysicsFixture.h"
#include "platform/Vehicle.h"

namespace mm::physicstest {
namespace {

// Puts a car on a long flat road, feeds it pedal input through a fake input device and checks what
// the vehicle controller reports after a set number of physics steps. The road's top is at y = 0
// and it runs from z = -100 to z = 2900, so heights read directly as ride height and long drives
// stay on it. Steps advances physics in 0.02 s steps, while Tick and RunFrames run whole engine
// frames. Pedal values stay in the shared input until they are set again, so a test must release
// one pedal when it moves to the next.
class VehicleTest : public PhysicsTest {
 public:
  VehicleTest() : input(AddInput()) { Box("Road", {0, -0.5f, 1400}, {20, 1, 3000}, Layers::Road); }

  // The box is centred 0.55 m above the car's origin and is 0.8 m high, so its underside is 0.15 m
  // above that origin. At ride height the chassis clears the road and only the wheels carry the
  // car.
  VehicleController& Car(Vector3 pos = {0, 0.6f, 0}) {
    GameObject& car = e().CreateObject("Car");
    car.layer = Layers::Vehicle;
    car.tag = "Car";
    car.transform().SetPosition(pos);
    car.AddComponent<BoxCollider>(Vector3{0, 0.55f, 0}, Vector3{1.8f, 0.8f, 4.2f});
    car.AddComponent<Rigidbody>(1200.0f);
    return car.AddComponent<VehicleController>();
  }
  // A car with its engine running and the driver at the wheel, settled on its wheels.
  VehicleController& RunningCar() {
    // With no start delay the engine is ready at once, and the 50 steps (1 s) let the suspension
    // settle before a test measures anything.
    VehicleController& v = Car();
    v.startDelay = 0;
    v.StartEngine();
    v.canControl = true;
    Steps(50);
    return v;
  }
  void Pedals(float throttle, float brake, float steer = 0) {
    input.axes[std::string(Axes::Throttle)] = throttle;
    input.axes[std::string(Axes::Brake)] = brake;
    input.axes[std::string(Axes::Steer)] = steer;
  }

  FakeInput& input;
};

TEST_F(VehicleTest, CarSettlesOnItsWheelsAtRest) {
  VehicleController& v = Car();
  Steps(100);
  EXPECT_TRUE(v.isGrounded());
  for (int w = 0; w < 4; ++w)
    EXPECT_TRUE(v.WheelOnGround(static_cast<VehicleController::Wheel>(w)));
  EXPECT_LT(v.speed(), 0.1f);
  // Ride height: the wheels reach from their mounts to the road under a moderate load.
  const float y = v.transform().position().y;
  // The origin must settle within this band above the road top at y = 0. A lower value would mean
  // collapsed suspension, a higher one wheels that carry no load.
  EXPECT_GT(y, 0.40f);
  EXPECT_LT(y, 0.62f);
  EXPECT_GT(v.transform().up().y, 0.999f);
}

TEST_F(VehicleTest, StartTakesItsDelayAndASecondPressWithinItFindsTheEngineStopped) {
  VehicleController& v = Car();
  v.startDelay = 1.0f;
  e().Tick(0.02f);
  v.StartEngine();
  EXPECT_FALSE(v.engineRunning());
  EXPECT_TRUE(v.engineStarting());
  // 25 frames are 0.5 s of the 1 s delay. The 26 frames after the second press bring the total to
  // 1.02 s, enough for the first press. Had the second press restarted the delay, only 0.52 s
  // would have passed and the engine would still be starting.
  e().RunFrames(25, 0.02f);  // half the delay
  EXPECT_FALSE(v.engineRunning());
  v.StartEngine();  // the second press
  EXPECT_FALSE(v.engineRunning());
  e().RunFrames(26, 0.02f);
  EXPECT_TRUE(v.engineRunning());
  EXPECT_FALSE(v.engineStarting());
  EXPECT_GE(v.engineRPM(), v.idleRPM);
  v.StopEngine();
  EXPECT_FALSE(v.engineRunning());  // at once
  EXPECT_EQ(v.engineRPM(), 0.0f);
}

TEST_F(VehicleTest, StopDuringTheDelayCancelsTheStart) {
  VehicleController& v = Car();
  e().Tick(0.02f);
  v.StartEngine();
  e().RunFrames(10, 0.02f);
  v.StopEngine();
  // Two seconds is well past the default delay: the kilometre drive below expects a running engine
  // 1.2 s after the same call.
  e().RunFrames(100, 0.02f);
  EXPECT_FALSE(v.engineRunning());
}

TEST_F(VehicleTest, WithoutTheEngineTheCarDoesNotDriveButRollsAndBrakes) {
  VehicleController& v = Car();
  Steps(50);
  // The driver must be in control here, since a car without one holds itself still, as the next
  // test shows, and would not coast.
  v.canControl = true;
  Pedals(1, 0);
  const Vector3 start = v.transform().position();
  Steps(150);
  EXPECT_LT(v.speed(), 1.0f);
  EXPECT_LT(Vector3::Distance(v.transform().position(), start), 0.1f);
  // Pushed to 36 km/h it coasts on, then stops on the brake.
  Pedals(0, 0);
  // The body's velocity is in m/s but speed() is in km/h: 10 m/s reads as 36, and after one second
  // of coasting more than 25 must be left.
  v.gameObject().GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
  Steps(50);
  EXPECT_GT(v.speed(), 25.0f);
  Pedals(0, 1);
  Steps(150);
  EXPECT_LT(v.speed(), 1.0f);
}

TEST_F(VehicleTest, ParkedCarWithoutDriverHoldsStill) {
  VehicleController& v = Car();
  Steps(50);
  v.gameObject().GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
  Steps(100);
  EXPECT_LT(v.speed(), 0.5f);
}

// One row of the truth table: whether consumption is switched on, whether the engine runs, and
// whether the level must then drop. The four rows cover every combination, and only the first
// burns.
struct FuelCase {
  bool option;
  bool running;
  bool burns;
};
class FuelTest : public VehicleTest, public ::testing::WithParamInterface<FuelCase> {};

TEST_P(FuelTest, FuelBurnsOnlyWithTheOptionOnAndTheEngineRunning) {
  const FuelCase& c = GetParam();
  VehicleController& v = Car();
  v.useFuelConsumption = c.option;
  v.startDelay = 0;
  if (c.running) v.StartEngine();
  v.fuelLevel = 30;
  Steps(100);
  EXPECT_EQ(v.engineRunning(), c.running);
  if (c.burns)
    EXPECT_LT(v.fuelLevel, 30.0f);
  else
    EXPECT_EQ(v.fuelLevel, 30.0f);
}
INSTANTIATE_TEST_SUITE_P(Cases, FuelTest,
                         ::testing::Values(FuelCase{true, true, true}, FuelCase{true, false, false},
                                           FuelCase{false, true, false},
                                           FuelCase{false, false, false}));

TEST_F(VehicleTest, FuelBurnGrowsWithRevolutions) {
  VehicleController& v = RunningCar();
  v.fuelLevel = 50;
  Steps(50);
  const float idleBurn = 50 - v.fuelLevel;
  // Burn per second is the rate scaled by the share of maximum revolutions, and 50 steps make the
  // 1.0 s factor. An engine idling at a tenth of maxRPM would use a tenth of the rate.
  EXPECT_NEAR(idleBurn, v.fuelConsumptionRate * v.idleRPM / v.maxRPM * 1.0f, 1e-4f);
  Pedals(1, 0);
  Steps(250);
  // Refilled after the 5 s run-up, so that the second measurement also covers exactly one second
  // and leaves out the fuel burnt while accelerating.
  v.fuelLevel = 50;
  Steps(50);
  EXPECT_GT(50 - v.fuelLevel, idleBurn * 2);
}

TEST_F(VehicleTest, EngineStopsWithinAFrameOfAnEmptyTank) {
  VehicleController& v = RunningCar();
  ASSERT_TRUE(v.engineRunning());
  v.fuelLevel = 0;
  // 5 ms is shorter than a physics step, so the empty tank has to be noticed by the frame update.
  e().Tick(0.005f);  // a frame without a physics step
  EXPECT_FALSE(v.engineRunning());
  // Burnt dry by its own consumption.
  v.fuelLevel = 1e-5f;
  v.StartEngine();
  e().RunFrames(60, 0.02f);
  EXPECT_FALSE(v.engineRunning());
  // Exactly zero shows two things: the engine did run on the last drop, and the final burn was cut
  // off at zero instead of going negative.
  EXPECT_EQ(v.fuelLevel, 0.0f);
  // And no start on an empty tank.
  v.StartEngine();
  e().RunFrames(100, 0.02f);
  EXPECT_FALSE(v.engineRunning());
}

TEST_F(VehicleTest, OwnFuelStepBringsAStoredLevelBackIntoRange) {
  VehicleController& v = Car();
  v.fuelTankCapacity = 60;
  v.fuelLevel = 75;  // a stored value, applied unclamped
  // The engine is off here, so the clamp belongs to the fuel step itself and not to burning. It
  // depends on the option, though: with consumption off, further down, 75 stays 75 in a tank of
  // 60.
  Steps(1);
  EXPECT_EQ(v.fuelLevel, 60.0f);
  v.fuelLevel = -3;
  Steps(1);
  EXPECT_EQ(v.fuelLevel, 0.0f);
  v.useFuelConsumption = false;
  v.fuelLevel = 75;
  Steps(1);
  EXPECT_EQ(v.fuelLevel, 75.0f);
}

TEST_F(VehicleTest, SpeedIsNeverNegativeWhileReversing) {
  VehicleController& v = RunningCar();
  // From a standstill the brake pedal drives the car backwards. speed() gives the magnitude and
  // forwardSpeed() carries the sign, so the check inside the loop also covers the moment the car
  // sets off.
  Pedals(0, 1);
  for (int i = 0; i < 200; ++i) {
    Steps(1);
    ASSERT_GE(v.speed(), 0.0f);
  }
  EXPECT_LT(v.forwardSpeed(), -5.0f);
  EXPECT_GT(v.speed(), 5.0f);
  EXPECT_LE(v.speed(), v.maxReverseSpeed + 2);
  EXPECT_EQ(v.currentGear(), -1);
  EXPECT_LT(v.transform().position().z, -2.0f);
}

TEST_F(VehicleTest, OnGroundIsFalseWhileTheCarIsInTheAir) {
  VehicleController& v = Car({0, 10, 0});
  Steps(2);
  EXPECT_FALSE(v.isGrounded());
  Steps(150);
  EXPECT_TRUE(v.isGrounded());
}

// The acceptance drive: a kilometre of flat road from a standstill.
TEST_F(VehicleTest, DrivesOneKilometreOnAFlatRoad) {
  VehicleController& v = Car();
  v.fuelLevel = 40;
  Steps(25);
  v.StartEngine();
  e().RunFrames(60, 0.02f);
  ASSERT_TRUE(v.engineRunning());
  v.canControl = true;
  Pedals(1, 0);
  const Vector3 start = v.transform().position();
  float topSpeed = 0, minUp = 1;
  int gear = 0, steps = 0;
  // The limit of 3000 steps (60 s) ends the loop if the car never gets there. The pass mark is
  // tighter: 45 s for 1000 m, an average of 80 km/h.
  while (v.transform().position().z - start.z < 1000 && steps < 60 * 50) {
    Steps(1);
    ++steps;
    topSpeed = std::max(topSpeed, v.speed());
    minUp = std::min(minUp, v.transform().up().y);
    gear = std::max(gear, v.currentGear());
    // Checked at every step, so revolutions must stay between idle and maximum through gear
    // changes too.
    ASSERT_GE(v.engineRPM(), v.idleRPM);
    ASSERT_LE(v.engineRPM(), v.maxRPM);
  }
  EXPECT_GE(v.transform().position().z - start.z, 1000.0f) << "after " << steps * 0.02f << " s";
  EXPECT_GE(topSpeed, 100.0f);
  EXPECT_LE(topSpeed, v.maxSpeed + 5);
  EXPECT_GT(minUp, 0.98f);  // upright all the way
  EXPECT_LT(std::abs(v.transform().position().x - start.x), 2.0f);
  EXPECT_LT(v.fuelLevel, 40.0f);
  EXPECT_GE(gear, 4);
  EXPECT_TRUE(v.isGrounded());
  EXPECT_LT(steps * 0.02f, 45.0f);
}

// The road builder's mesh, a few centimetres above the desert, made of 10 m segments.
TEST_F(VehicleTest, DrivesOnAMeshRoad) {
  auto mesh = std::make_shared<Mesh>();
  for (int i = 0; i <= 60; ++i) {
    const float z = -20.0f + 10.0f * static_cast<float>(i);
    mesh->vertices.push_back({-5, 2.05f, z});
    mesh->vertices.push_back({5, 2.05f, z});
  }
  for (std::uint32_t i = 0; i < 60; ++i) {
    const std::uint32_t a = 2 * i;
    // Vertices come in left and right pairs, so a and a + 1 are the near edge of a segment and a +
    // 2 and a + 3 the far edge. Both triangles are wound to face up; with the order reversed, a
    // one-sided mesh would not carry the car.
    mesh->indices.insert(mesh->indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
  }
  mesh->RecalculateBounds();
  GameObject& road = e().CreateObject("MainRoad");
  road.layer = Layers::Road;
  road.AddComponent<MeshCollider>(mesh);
  VehicleController& v = Car({0, 2.6f, 0});
  v.startDelay = 0;
  v.StartEngine();
  v.canControl = true;
  Steps(50);
  EXPECT_TRUE(v.isGrounded());
  // The mesh lies at 2.05 m and the fixture's own road at 0, so a car that fell through would show
  // up here by its height.
  EXPECT_GT(v.transform().position().y, 2.4f);
  Pedals(1, 0);
  float minY = 10;
  while (v.transform().position().z < 400) {
    Steps(1);
    minY = std::min(minY, v.transform().position().y);
  }
  EXPECT_GT(minY, 2.4f);  // on its wheels all the way, never on the chassis
  EXPECT_GT(v.speed(), 90.0f);
  EXPECT_GT(v.transform().up().y, 0.98f);
}

TEST_F(VehicleTest, TopSpeedIsHeldNearItsLimit) {
  VehicleController& v = RunningCar();
  Pedals(1, 0);
  // 35 s at no more than 165 km/h is about 1600 m, which keeps the car on the road.
  Steps(50 * 35);
  EXPECT_GT(v.speed(), 150.0f);
  EXPECT_LT(v.speed(), 165.0f);
  // Coasting slows it down: drag and rolling resistance.
  Pedals(0, 0);
  Steps(250);
  EXPECT_LT(v.speed(), 140.0f);
}

TEST_F(VehicleTest, SteeringRightTurnsRightAndTheCarStaysUpright) {
  VehicleController& v = RunningCar();
  Pedals(0.6f, 0);
  Steps(200);
  Pedals(0.4f, 0, 1);
  float minUp = 1;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    minUp = std::min(minUp, v.transform().up().y);
  }
  EXPECT_GT(v.transform().position().x, 1.0f);
  EXPECT_GT(v.transform().forward().x, 0.1f);
  EXPECT_GT(minUp, 0.9f);
}

TEST_F(VehicleTest, LowBeamFlagSwitchesTheLamps) {
  VehicleController& v = Car();
  GameObject& left = e().CreateObject("LampL", &v.transform());
  GameObject& right = e().CreateObject("LampR", &v.transform());
  v.lowBeamLamps = {Ref<GameObject>(left), Ref<GameObject>(right)};
  v.SetLowBeamHeadlights(false);
  EXPECT_FALSE(left.activeSelf());
  EXPECT_FALSE(right.activeSelf());
  // Negating the current state is how a toggle key would use the flag.
  v.SetLowBeamHeadlights(!v.lowBeamHeadlightsOn());
  EXPECT_TRUE(v.lowBeamHeadlightsOn());
  EXPECT_TRUE(left.activeSelf());
  EXPECT_TRUE(right.activeSelf());
  e().Destroy(&right);
  e().Tick(0.02f);
  v.SetLowBeamHeadlights(false);  // a destroyed lamp is skipped
  EXPECT_FALSE(left.activeSelf());
}

TEST_F(VehicleTest, WheelVisualsFollowTheWheels) {
  VehicleController& v = Car();
  GameObject& wheel = e().CreateObject("WheelFL", &v.transform());
  v.wheelVisuals[VehicleController::FrontLeft] = Ref<GameObject>(wheel);
  Steps(60);
  // Taken back into the car's space, the wheel may differ from its mount only in height, because
  // the suspension moves it along the car's vertical axis.
  const Vector3 local = v.transform().InverseTransformPoint(wheel.transform().position());
  EXPECT_NEAR(local.x, v.wheelPositions[0].x, 1e-3f);
  EXPECT_NEAR(local.z, v.wheelPositions[0].z, 1e-3f);
  EXPECT_LT(local.y, v.wheelPositions[0].y - 0.1f);  // hanging below its mount
  // Its centre sits one radius above the road.
  EXPECT_NEAR(wheel.transform().position().y, v.wheelRadius, 0.01f);
}

TEST_F(VehicleTest, WheelsWithVisualsStillReportTheirGroundContact) {
  VehicleController& v = Car();
  for (size_t i = 0; i < 4; ++i)
    v.wheelVisuals[i] = Ref<GameObject>(e().CreateObject("Wheel", &v.transform()));
  Steps(100);
  ASSERT_TRUE(v.isGrounded());
  for (int w = 0; w < 4; ++w)
    EXPECT_TRUE(v.WheelOnGround(static_cast<VehicleController::Wheel>(w))) << "wheel " << w;
  // Lifted off the road, every wheel reads off the ground at the next step.
  v.gameObject().GetComponent<Rigidbody>()->MovePosition(v.transform().position() +
                                                         Vector3{0, 5, 0});
  // In 0.06 s the car drops only a few centimetres of the 5 m, so no wheel can reach the road
  // again.
  Steps(3);
  EXPECT_FALSE(v.isGrounded());
  for (int w = 0; w < 4; ++w)
    EXPECT_FALSE(v.WheelOnGround(static_cast<VehicleController::Wheel>(w))) << "wheel " << w;
}

TEST_F(VehicleTest, DeactivatedCarLeavesTheWorldAndComesBack) {
  VehicleController& v = Car();
  Steps(50);
  v.gameObject().SetActive(false);
  EXPECT_TRUE(
      physics.OverlapSphere(v.transform().position(), 1, Layers::Bit(Layers::Vehicle)).empty());
  Steps(10);
  v.gameObject().SetActive(true);
  Steps(50);
  EXPECT_TRUE(v.isGrounded());
  // No layer mask is given, yet the sphere's lowest point stays at least 0.4 m above the road, so
  // it can meet only the car. A count of one also shows that the collider did not join twice.
  EXPECT_EQ(physics.OverlapSphere(v.transform().position() + Vector3{0, 0.5f, 0}, 0.5f).size(), 1u);
}

}  // namespace
}  // namespace mm::physicstest
