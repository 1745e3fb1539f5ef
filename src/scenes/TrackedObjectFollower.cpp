/*
 * Copies the chosen target's position and flattened heading onto its own object, once at creation
 * and then every frame.
 */
#include "scenes/TrackedObjectFollower.h"

#include <cmath>

#include "core/Transform.h"

namespace mm {

GameObject* TrackedObjectFollower::target() const {
  GameObject* player = playerObject.get();
  if (player && player->activeInHierarchy()) return player;
  if (GameObject* car = carObject.get()) return car;
  // With no car, an inactive player is still followed.
  return player;
}

void TrackedObjectFollower::Follow() {
  GameObject* t = target();
  if (!t) return;
  const Vector3 f = t->transform().forward();
  Quaternion yaw = transform().rotation();
  // A target facing straight up or down has no flat heading, so the current rotation stays.
  if (std::fabs(f.x) + std::fabs(f.z) > 1e-5f)
    yaw = Quaternion::LookRotation({f.x, 0, f.z}, Vector3::up());
  transform().SetPositionAndRotation(t->transform().position(), yaw);
}

void TrackedObjectFollower::OnCreate() {
  Follow();
}

void TrackedObjectFollower::Update() {
  Follow();
}

}  // namespace mm
