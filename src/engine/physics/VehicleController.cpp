/*
 * Runs a four-wheel car on Bullet's raycast vehicle. FixedUpdate turns pedals and steering into a
 * drive force and brake impulse per wheel plus a steering angle, and leaves them in Impl. During
 * the physics step Car::updateAction hands them to Bullet through BeforeStep and casts the wheel
 * rays. AfterStep then reads back speed, ground contact, revolutions and gear, from which the next
 * FixedUpdate works. Ensure has to run before AfterStep, since it makes Impl and rebuilds the
 * Bullet vehicle when the car's body changes.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/VehicleImpl.h"
#include "platform/Input.h"

namespace mm::platform {

namespace {

constexpr float kDrivetrainEfficiency = 0.9f;
constexpr float kEngineBrakeForce = 250;  // N per driven wheel with the pedal released
constexpr float kClutchRPM = 2600;        // the clutch slips below this in first and reverse
constexpr float kShiftPause = 0.4f;       // seconds between gear changes

// Share of the peak torque over the revolution range.
float TorqueCurve(float rpm, float maxRPM) {
  // The share is 0.7 below 1000 rpm, climbs from 0.75 to 1.0 at 4000, then falls toward 0.8 at the
  // limit: with maxRPM 6000, 5000 rpm gives 1 - 0.2 * 1000 / 2000 = 0.9.
  if (rpm >= maxRPM) return 0;  // limiter
  if (rpm < 1000) return 0.7f;
  if (rpm < 4000) return 0.75f + 0.25f * (rpm - 1000) / 3000;
  return 1.0f - 0.2f * (rpm - 4000) / std::max(1.0f, maxRPM - 4000);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Bullet side

void* VehicleController::Impl::Raycaster::castRay(const btVector3& from, const btVector3& to,
                                                  btVehicleRaycasterResult& result) {
  // Bullet casts one ray per wheel in the order the wheels were added, so a counter that
  // updateAction sets back to 0 tells which wheel this ray belongs to.
  const int wheel = impl.castIndex++;
  btVector3 dir = to - from;
  const btScalar len = dir.length();
  Collider* hitCollider = nullptr;
  if (len > 1e-6f) {
    dir /= len;
    const Transform& car = impl.owner.transform();
    PhysicsWorld::RayFilter f;
    f.layerMask = impl.world.CollisionMask(impl.owner.gameObject().layer);
    f.hitTriggers = false;
    f.accept = [&car](const Collider& c) { return !c.transform().IsChildOf(&car); };
    if (auto hit = impl.world.RaycastInternal(from, dir, len, f)) {
      result.m_hitPointInWorld = ToBt(hit->point);
      result.m_hitNormalInWorld = ToBt(hit->normal);
      // Bullet wants the hit as a share of the whole ray and works out the suspension length from
      // it: a hit 0.3 m down a 0.6 m ray gives 0.5.
      result.m_distFraction = hit->distance / len;
      hitCollider = hit->collider;
    }
  }
  if (wheel >= 0 && wheel < 4) impl.ground[static_cast<size_t>(wheel)] = hitCollider;
  return hitCollider;
}

// Commands go in before updateVehicle because it uses them at once, and castIndex must be 0 before
// its first ray or contacts would be filed under the wrong wheels.
void VehicleController::Impl::Car::updateAction(btCollisionWorld*, btScalar dt) {
  impl.BeforeStep(dt);
  impl.castIndex = 0;
  updateVehicle(dt);
}

void VehicleController::Impl::Build(Rigidbody& rb, btRigidBody* body) {
  VehicleController& o = owner;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = o.suspensionStiffness;
  tuning.m_suspensionCompression = o.suspensionCompression;
  tuning.m_suspensionDamping = o.suspensionRelaxation;
  tuning.m_maxSuspensionTravelCm = o.maxSuspensionTravel * 100;
  tuning.m_frictionSlip = o.tireFriction;
  tuning.m_maxSuspensionForce = o.maxSuspensionForce;
  raycaster = std::make_unique<Raycaster>(*this);
  car = std::make_unique<Car>(tuning, body, raycaster.get(), *this);
  car->setCoordinateSystem(0, 1, 2);
  Rigidbody::Impl* bi = PhysicsWorld::ImplOf(rb);
  const btVector3 com = bi ? bi->comLocal : btVector3(0, 0, 0);
  const Vector3 scale = rb.transform().lossyScale();
  for (size_t i = 0; i < 4; ++i) {
    // A Bullet body's origin is its centre of mass, so mounts are measured from there: a wheel at
    // y = -0.2 with the centre at y = -0.5 is mounted at 0.3. Wheel order matters: 0 and 1 steer,
    // 2 and 3 drive.
    const btVector3 mount = ToBt(Vector3::Scale(scale, o.wheelPositions[i])) - com;
    btWheelInfo& w = car->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                   o.suspensionRestLength, o.wheelRadius, tuning, i < 2);
    w.m_rollInfluence = o.rollInfluence;
  }
  if (bi) bi->neverSleep = true;
  body->forceActivationState(DISABLE_DEACTIVATION);
  world.dynamicsWorld().addAction(car.get());
  chassis = body;
  ground.fill(nullptr);
}

// The dynamics world holds a plain pointer to the action, so it is removed before the car is
// freed. A second call finds no car and changes nothing, which matters because both destructors
// come here.
void VehicleController::Impl::Destroy() {
  if (car) world.dynamicsWorld().removeAction(car.get());
  car.reset();
  raycaster.reset();
  chassis = nullptr;
  ground.fill(nullptr);
}

void VehicleController::Impl::BeforeStep(btScalar dt) {
  for (int i = 0; i < 4; ++i) {
    car->applyEngineForce(engineForce[static_cast<size_t>(i)], i);
    car->setBrake(brake[static_cast<size_t>(i)], i);
  }
  car->setSteeringValue(steering, 0);
  car->setSteeringValue(steering, 1);
  // Air drag and rolling resistance, never more than what stops the car.
  const btVector3 v = chassis->getLinearVelocity();
  const btScalar speed = v.length();
  if (speed > 1e-4f && chassis->getInvMass() > 0) {
    const btScalar mass = 1 / chassis->getInvMass();
    btScalar force = owner.dragCoefficient * speed * speed;
    if (owner.grounded_) force += owner.rollingResistance * mass * std::abs(world.gravity().y);
    // mass * speed is all the momentum there is, so drag can stop the car but not push it
    // backward: 1000 kg at 0.01 m/s caps the impulse at 10 N s, even if 900 N over 0.02 s asks for
    // 18.
    const btScalar impulse = std::min(force * dt, mass * speed);
    chassis->applyCentralImpulse(-v / speed * impulse);
  }
}

// Without a Rigidbody, or with one that is kinematic or outside the world, body stays null and the
// vehicle is dropped while Impl is kept. An unchanged body pointer means nothing is rebuilt.
void VehicleControllerAccess::Ensure(VehicleController& v, PhysicsWorld& w) {
  Rigidbody* rb = v.gameObject().GetComponent<Rigidbody>();
  btRigidBody* body = nullptr;
  if (rb && !rb->isKinematic())
    if (Rigidbody::Impl* bi = PhysicsWorld::ImplOf(*rb); bi && bi->inWorld) body = bi->body.get();
  if (!v.impl_) v.impl_ = std::make_unique<VehicleController::Impl>(v, w);
  if (v.impl_->chassis == body) return;
  v.impl_->Destroy();
  if (body) v.impl_->Build(*rb, body);
}

void VehicleControllerAccess::AfterStep(VehicleController& v, float h) {
  VehicleController::Impl& impl = *v.impl_;
  if (!impl.car) return;
  btRigidBody& body = *impl.chassis;
  const btTransform& tr = body.getWorldTransform();
  const btVector3 up = tr.getBasis().getColumn(1), fwd = tr.getBasis().getColumn(2);
  const btVector3 vel = body.getLinearVelocity();
  const btVector3 flat = vel - up * vel.dot(up);
  v.forwardKmh_ = vel.dot(fwd) * 3.6f;
  v.speedKmh_ = flat.length() * 3.6f;
  bool grounded = false;
  for (int i = 0; i < impl.car->getNumWheels(); ++i)
    grounded |= impl.car->getWheelInfo(i).m_raycastInfo.m_isInContact;
  v.grounded_ = grounded;

  impl.shiftCooldown = std::max(0.0f, impl.shiftCooldown - h);
  if (!v.engineRunning_) {
    v.rpm_ = 0;
  } else {
    const int gears = static_cast<int>(v.gearRatios.size());
    if (v.gear_ > gears) v.gear_ = std::max(1, gears);
    const float ratio = v.gear_ > 0 && gears > 0 ? v.gearRatios[static_cast<size_t>(v.gear_ - 1)]
                        : v.gear_ < 0            ? v.reverseGearRatio
                                                 : 1.0f;
    // Wheel revolutions are road speed over circumference: 20 m/s on a 0.35 m wheel is 20 / 2.2 *
    // 60, about 546 rpm, and a total ratio of 4 makes that about 2180 engine rpm.
    const float wheelRPM =
        std::abs(v.forwardKmh_ / 3.6f) / (2 * kPi * std::max(0.05f, v.wheelRadius)) * 60;
    float target = wheelRPM * ratio * v.finalDriveRatio;
    // The slipping clutch lets the engine rev above what the wheels ask, so the car can pull away
    // from rest: idle at 800 with half pedal gives at least 1700 rpm.
    if (v.gear_ == 1 || v.gear_ == -1)
      target = std::max(target, v.idleRPM + impl.pedal * (kClutchRPM - v.idleRPM));
    // In the air the revs follow the pedal alone, closing 8 * h of the gap each step, which is 16%
    // at 0.02 s.
    if (!grounded) target = v.idleRPM + impl.pedal * (v.maxRPM - v.idleRPM);
    target = std::clamp(target, v.idleRPM, v.maxRPM);
    if (grounded)
      v.rpm_ = target;
    else
      v.rpm_ += (target - v.rpm_) * std::min(1.0f, 8 * h);
    v.rpm_ = std::clamp(v.rpm_, v.idleRPM, v.maxRPM);
    // Automatic gearbox.
    if (v.gear_ > 0 && grounded && impl.shiftCooldown <= 0) {
      if (v.rpm_ > v.shiftUpRPM && v.gear_ < gears) {
        ++v.gear_;
        impl.shiftCooldown = kShiftPause;
      } else if (v.rpm_ < v.shiftDownRPM && v.gear_ > 1) {
        --v.gear_;
        impl.shiftCooldown = kShiftPause;
      }
    }
  }

  // Wheel visuals follow the wheels (steering, spin, suspension).
  for (int i = 0; i < 4 && i < impl.car->getNumWheels(); ++i) {
    GameObject* vis = v.wheelVisuals[static_cast<size_t>(i)].get();
    if (!vis) continue;
    // Bullet's pose update clears the wheel's contact flag; keep what the step found.
    btWheelInfo& info = impl.car->getWheelInfo(i);
    const bool inContact = info.m_raycastInfo.m_isInContact;
    impl.car->updateWheelTransform(i, true);
    info.m_raycastInfo.m_isInContact = inContact;
    const btTransform& wt = info.m_worldTransform;
    vis->transform().SetPositionAndRotation(ToMm(wt.getOrigin()),
                                            ToMm(wt.getRotation()).normalized());
  }
}

// ---------------------------------------------------------------------------------------
// Component

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() {
  if (impl_) impl_->Destroy();
}

void VehicleController::OnCreate() {
  Rigidbody* rb = gameObject().GetComponent<Rigidbody>();
  if (!rb) rb = &gameObject().AddComponent<Rigidbody>(mass);
  rb->SetCenterOfMass(centerOfMass);
  if (runEngineAtStart) {
    engineRunning_ = true;
    gear_ = 1;
    rpm_ = idleRPM;
  }
  ApplyLamps();
}

void VehicleController::OnEnable() {
  if (auto* w = engine().Get<PhysicsWorld>()) w->Register(*this);
}

void VehicleController::OnDisable() {
  if (auto* w = engine().Get<PhysicsWorld>()) w->Unregister(*this);
  grounded_ = false;
}

void VehicleController::StartEngine() {
  if (engineRunning_ || starting_) return;
  if (startDelay <= 0) {
    if (useFuelConsumption && fuelLevel <= 0) return;
    engineRunning_ = true;
    gear_ = 1;
    rpm_ = idleRPM;
    return;
  }
  starting_ = true;
  startTimer_ = startDelay;
}

void VehicleController::StopEngine() {
  engineRunning_ = false;
  starting_ = false;
  startTimer_ = 0;
  rpm_ = 0;
  gear_ = 0;
}

void VehicleController::SetLowBeamHeadlights(bool on) {
  lowBeam_ = on;
  ApplyLamps();
}

void VehicleController::ApplyLamps() {
  for (auto& lamp : lowBeamLamps)
    if (GameObject* g = lamp.get()) g->SetActive(lowBeam_);
}

bool VehicleController::WheelOnGround(Wheel w) const {
  if (!impl_ || !impl_->car || w < 0 || w >= impl_->car->getNumWheels()) return false;
  return impl_->car->getWheelInfo(w).m_raycastInfo.m_isInContact;
}

// Use grows with the revs: at half of maxRPM it is half of fuelConsumptionRate per second.
// FixedUpdate calls this first, so an engine that runs dry gives no drive in that same step.
void VehicleController::BurnFuel(float h) {
  if (!useFuelConsumption) return;
  if (engineRunning_ && maxRPM > 0) fuelLevel -= fuelConsumptionRate * (rpm_ / maxRPM) * h;
  fuelLevel = std::clamp(fuelLevel, 0.0f, std::max(0.0f, fuelTankCapacity));
  if (engineRunning_ && fuelLevel <= 0) StopEngine();
}

void VehicleController::FixedUpdate() {
  const float h = engine().time().fixedDeltaTime;
  BurnFuel(h);

  float thr = 0, brk = 0, str = 0, hb = 0;
  if (canControl)
    if (auto* in = engine().Get<Input>()) {
      thr = std::clamp(in->GetAxis(Axes::Throttle), 0.0f, 1.0f);
      brk = std::clamp(in->GetAxis(Axes::Brake), 0.0f, 1.0f);
      str = std::clamp(in->GetAxis(Axes::Steer), -1.0f, 1.0f);
      hb = std::clamp(in->GetAxis(Axes::Handbrake), 0.0f, 1.0f);
    }
  throttle_ = thr;
  brake_ = brk;
  handbrake_ = hb;
  const float steerStep = steerSpeed * h;
  // Steering nears the input by at most steerSpeed * h: at 2 per second and 0.02 s that is 0.04 a
  // step, about 25 steps from centre to full lock.
  steer_ += std::clamp(str - steer_, -steerStep, steerStep);

  // Pedals: forward, the brake pedal brakes; backward, the throttle brakes; at a standstill
  // the brake pedal reverses.
  const float fwd = forwardKmh_;
  int dir = 0;
  float pedal = 0, brakeAmount = 0;
  // Anything from -1 to 1 km/h counts as standstill, where equal pedals choose forward.
  if (fwd > 1) {
    if (thr > 0) dir = 1, pedal = thr;
    brakeAmount = brk;
  } else if (fwd < -1) {
    if (brk > 0) dir = -1, pedal = brk;
    brakeAmount = thr;
  } else if (thr > 0 && thr >= brk) {
    dir = 1, pedal = thr;
  } else if (brk > 0) {
    dir = -1, pedal = brk;
  }
  if (!engineRunning_) {
    // No drive: either pedal only brakes.
    if (dir != 0) brakeAmount = std::max(brakeAmount, pedal);
    dir = 0;
    pedal = 0;
    if (!canControl) brakeAmount = 1;  // parked
  }
  // Braking beats drive, so a car rolling forward with both pedals down only brakes.
  if (brakeAmount > 0.01f) dir = 0, pedal = 0;

  if (engineRunning_) {
    if (dir > 0 && gear_ <= 0) gear_ = 1;
    if (dir < 0) gear_ = -1;
    if (gear_ < 0 && dir >= 0 && fwd > 1) gear_ = 1;
    if (gear_ == 0) gear_ = 1;
  }

  float drive = 0;
  if (dir != 0) {
    const int gears = static_cast<int>(gearRatios.size());
    const float ratio = gear_ > 0 && gears > 0
                            ? gearRatios[static_cast<size_t>(std::min(gear_, gears) - 1)]
                            : reverseGearRatio;
    // AfterStep holds rpm_ at or below maxRPM; the extra 1 keeps an engine sitting exactly there
    // from hitting the curve's limiter and losing all torque.
    const float torque = maxEngineTorque * TorqueCurve(rpm_, maxRPM + 1) * pedal;
    drive = torque * ratio * finalDriveRatio * kDrivetrainEfficiency / std::max(0.05f, wheelRadius);
    const float limit = dir > 0 ? maxSpeed : maxReverseSpeed;
    drive *= std::clamp((limit - speedKmh_) / 5.0f, 0.0f, 1.0f);
    drive *= static_cast<float>(dir);
  }
  if (!impl_) return;
  Impl& im = *impl_;
  im.pedal = pedal;
  // Bullet's brake is an impulse per step, hence the factor h: 4000 N of full braking shared by
  // four wheels at 0.02 s is 20 N s each.
  const float wheelBrake = brakeForce * brakeAmount * 0.25f * h;
  const float rearHandbrake = handbrakeForce * hb * 0.5f * h;
  const bool coasting = engineRunning_ && dir == 0 && brakeAmount <= 0.01f;
  for (size_t i = 0; i < 4; ++i) {
    const bool rear = i >= 2;
    // The handbrake also cuts the drive, so the engine does not pull against it.
    im.engineForce[i] = rear && hb <= 0.01f ? drive * 0.5f : 0.0f;
    im.brake[i] = wheelBrake + (rear ? rearHandbrake : 0.0f) +
                  (rear && coasting ? kEngineBrakeForce * h : 0.0f);
  }
  // The largest angle narrows linearly with speed: from 35 degrees at rest to 10 at maxSpeed, half
  // speed allows 22.5.
  const float narrow = std::clamp(speedKmh_ / std::max(1.0f, maxSpeed), 0.0f, 1.0f);
  im.steering =
      (maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * narrow) * kDeg2Rad * steer_;
}

void VehicleController::Update() {
  if (starting_) {
    startTimer_ -= engine().deltaTime();
    if (startTimer_ <= 0) {
      starting_ = false;
      // With a delayed start the fuel is checked only now; on a dry tank the start lapses and
      // StartEngine has to be called again.
      if (!(useFuelConsumption && fuelLevel <= 0)) {
        engineRunning_ = true;
        gear_ = 1;
        rpm_ = idleRPM;
      }
    }
  }
  // A dry tank stops the engine within the frame, whoever emptied it.
  if (engineRunning_ && useFuelConsumption && fuelLevel <= 0) StopEngine();
  ApplyLamps();
}

}  // namespace mm::platform
