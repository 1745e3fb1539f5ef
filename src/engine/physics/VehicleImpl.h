#pragma once
// Bullet's raycast vehicle behind VehicleController.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <memory>

#include "engine/physics/PhysicsWorld.h"
#include "platform/Vehicle.h"

namespace mm::platform {

struct VehicleController::Impl {
  // Casts the wheel rays through the exact queries, past the car's own colliders, and notes
  // what each wheel stands on (Bullet's vehicle keeps only "some fixed body").
  struct Raycaster : btVehicleRaycaster {
    explicit Raycaster(Impl& i) : impl(i) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;
    Impl& impl;
  };
  // Adds air drag and rolling resistance, which Bullet's vehicle lacks, before each update.
  struct Car : btRaycastVehicle {
    Car(const btVehicleTuning& t, btRigidBody* chassis, btVehicleRaycaster* r, Impl& i)
        : btRaycastVehicle(t, chassis, r), impl(i) {}
    void updateAction(btCollisionWorld* world, btScalar dt) override;
    Impl& impl;
  };

  Impl(VehicleController& o, PhysicsWorld& w) : owner(o), world(w) {}
  ~Impl() { Destroy(); }
  void Build(Rigidbody& rb, btRigidBody* body);
  void Destroy();
  void BeforeStep(btScalar dt);

  VehicleController& owner;
  PhysicsWorld& world;
  btRigidBody* chassis = nullptr;
  std::unique_ptr<Raycaster> raycaster;
  std::unique_ptr<Car> car;
  std::array<Collider*, 4> ground{};
  int castIndex = 0;
  // Commands for the coming step, set in FixedUpdate.
  std::array<float, 4> engineForce{};
  std::array<float, 4> brake{};  // Bullet's brake: the largest rolling impulse per step
  float steering = 0;            // radians, front wheels
  float shiftCooldown = 0;
  float pedal = 0;
};

struct VehicleControllerAccess {
  // Builds or drops the Bullet vehicle so that it matches the car's live body.
  static void Ensure(VehicleController& v, PhysicsWorld& w);
  // Read-outs after a physics step: speed, revolutions, gear, ground contact, wheel visuals.
  static void AfterStep(VehicleController& v, float h);
  // The car's record in the physics world; null until Ensure first makes it.
  static VehicleController::Impl* impl(VehicleController& v) { return v.impl_.get(); }
};

}  // namespace mm::platform
