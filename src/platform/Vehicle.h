#pragma once
// The car's vehicle physics and driving controls: one component on the car's root object.
//
// Contract: the component belongs to the car's object, and so does the Rigidbody it adds. The
// physics world builds the vehicle on the car's live, non-kinematic body at its next step and
// drops it when the body leaves the world; wheel, suspension and tyre settings take effect
// when it is built, the others at every step. The read-outs are those of the last physics
// step the car took part in. `wheelVisuals` and `lowBeamLamps` are Refs: a destroyed one
// reads empty and is skipped.
//
// The root object needs a Rigidbody (one of `mass` kg is added when it has none) and the
// chassis colliders on it or below it. Four wheels are cast as rays down from their mount
// points; the wheels do not need colliders of their own. The car's local frame is the
// world's: +x right, +y up, +z forward.
//
// Driving input comes from the input service (platform::Input) while `canControl` is on:
// Axes::Throttle (0..1), Axes::Brake (0..1: brake while rolling forward, reverse once
// stopped), Axes::Steer (-1..1) and Axes::Handbrake (0..1). Without an input service, or
// with `canControl` off, every input reads 0. With the engine stopped the car rolls and
// brakes but does not drive.
#include <array>
#include <memory>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace mm::platform {

// How the physics implementation reaches the car's vehicle (defined in the engine).
struct VehicleControllerAccess;

class VehicleController : public Component {
 public:
  enum Wheel { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };

  VehicleController();
  ~VehicleController() override;

  // --- scene settings ---
  bool runEngineAtStart = false;  // read at creation: the engine runs from the start
  float startDelay = 1.0f;        // seconds from StartEngine to a running engine (scaled time)
  float fuelTankCapacity = 60;    // litres; greater than 0
  float fuelLevel = 60;           // litres; written by the game (refuel, stored level)
  bool useFuelConsumption = true;
  // Litres per second at the red line; the burn is proportional to engineRPM().
  float fuelConsumptionRate = 0.05f;

  float mass = 1200;  // kg, for the body added when the object has none
  Vector3 centerOfMass = {0, -0.25f,
                          0.1f};  // local, given to the body at creation; low, for stability
  float maxSpeed = 160;           // km/h; the engine gives no more drive above it
  float maxReverseSpeed = 30;     // km/h
  float maxEngineTorque = 190;    // N·m at the torque peak
  float idleRPM = 800;
  float maxRPM = 6800;  // red line
  float shiftUpRPM = 5800;
  float shiftDownRPM = 2400;
  std::vector<float> gearRatios = {3.4f, 2.1f, 1.45f, 1.1f, 0.88f};
  float reverseGearRatio = 3.2f;
  float finalDriveRatio = 3.7f;
  float brakeForce = 9000;           // N over all four wheels at full brake
  float handbrakeForce = 6000;       // N over the rear wheels
  float maxSteerAngle = 32;          // degrees at walking pace
  float highSpeedSteerAngle = 7;     // degrees at maxSpeed (steering narrows with speed)
  float steerSpeed = 2.5f;           // full steering travel per second
  float dragCoefficient = 0.42f;     // N per (m/s)²: 0.5 × air density × Cd × frontal area
  float rollingResistance = 0.014f;  // fraction of the weight
  // Wheel mounts in the object's local space (Wheel order): the tops of the suspension, from
  // where the wheel rays are cast. Keep them inside the chassis colliders, above their
  // bottom, so that a hard landing on the chassis still leaves them above the ground.
  std::array<Vector3, 4> wheelPositions = {
      Vector3{-0.78f, 0.35f, 1.30f}, Vector3{0.78f, 0.35f, 1.30f}, Vector3{-0.78f, 0.35f, -1.30f},
      Vector3{0.78f, 0.35f, -1.30f}};
  float wheelRadius = 0.34f;
  float suspensionRestLength = 0.6f;   // metres from the mount to the wheel centre unloaded
  float suspensionStiffness = 28;      // per unit of chassis mass
  float suspensionCompression = 2.6f;  // damping while compressing
  float suspensionRelaxation = 3.6f;   // damping while extending
  float maxSuspensionTravel = 0.25f;   // metres
  float maxSuspensionForce = 40000;    // N per wheel
  float tireFriction = 1.6f;
  float rollInfluence = 0.05f;  // 0 keeps body roll out altogether, 1 is free
  // Optional visuals whose pose follows each wheel (spin, steering, suspension).
  std::array<Ref<GameObject>, 4> wheelVisuals;
  // Lamp objects that the low-beam flag switches on and off.
  std::vector<Ref<GameObject>> lowBeamLamps;

  // --- run-time state the game reads and writes ---
  bool canControl = false;  // the driving controls act on the car only while this is on

  // --- operations and read-outs ---
  // Starts the engine after `startDelay` (nothing when it runs already; a second call while
  // it is starting keeps the first countdown). A start that finds the tank empty while fuel
  // consumption is on does not happen.
  void StartEngine();
  // Stops the engine at once, a pending start included.
  void StopEngine();
  bool engineRunning() const { return engineRunning_; }
  bool engineStarting() const { return starting_; }
  // Speed in km/h, forward or backward (never negative).
  float speed() const { return speedKmh_; }
  // Signed speed along the car's forward axis in km/h (negative while reversing).
  float forwardSpeed() const { return forwardKmh_; }
  // idleRPM..maxRPM while the engine runs, 0 while it is stopped.
  float engineRPM() const { return rpm_; }
  // 1.. forward gears, -1 reverse, 0 neutral.
  int currentGear() const { return gear_; }
  bool lowBeamHeadlightsOn() const { return lowBeam_; }
  void SetLowBeamHeadlights(bool on);
  // At least one wheel touches the ground.
  bool isGrounded() const { return grounded_; }
  bool WheelOnGround(Wheel w) const;
  // The input the car is acting on this step, after smoothing (steer -1..1, others 0..1).
  float steerInput() const { return steer_; }
  float throttleInput() const { return throttle_; }
  float brakeInput() const { return brake_; }

  struct Impl;

 protected:
  // Called by the engine once the car is in a live scene: finds or adds its body, switches
  // the lamps to the flag, starts the engine when asked to.
  void OnCreate() override;
  // Called by the engine when the car becomes live: joins the physics world.
  void OnEnable() override;
  // Called by the engine when the car stops being live: leaves the physics world.
  void OnDisable() override;
  // Called by the engine each fixed step, before the physics step: reads the input, burns
  // fuel, sets drive, brakes and steering for that step.
  void FixedUpdate() override;
  // Called by the engine each frame: runs the start countdown and stops a dry engine.
  void Update() override;

 private:
  friend struct VehicleControllerAccess;
  void BurnFuel(float h);
  void ApplyLamps();

  bool engineRunning_ = false;
  bool starting_ = false;
  float startTimer_ = 0;
  float speedKmh_ = 0;
  float forwardKmh_ = 0;
  float rpm_ = 0;
  int gear_ = 0;
  bool lowBeam_ = false;
  bool grounded_ = false;
  float steer_ = 0, throttle_ = 0, brake_ = 0, handbrake_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mm::platform
