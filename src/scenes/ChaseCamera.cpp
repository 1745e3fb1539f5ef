#include "scenes/ChaseCamera.h"

#include <cmath>

#include "core/Engine.h"
#include "platform/DrawnPose.h"

namespace mm {

bool ChaseCamera::Heading(Vector3& out) const {
  Transform* t = target.get();
  if (!t) return false;
  Vector3 f = t->forward();
  Vector3 flat = Vector3{f.x, 0, f.z}.normalized();
  if (flat == Vector3::zero()) return false;  // pointing straight up or down: keep the last
  out = flat;
  return true;
}

void ChaseCamera::Place(Vector3 heading, Vector3 position) {
  Transform* t = target.get();
  Vector3 look = t->position() + Vector3::up() * lookHeight + heading * lookAhead;
  transform().SetPositionAndRotation(position,
                                     Quaternion::LookRotation(look - position, Vector3::up()));
}

void ChaseCamera::Snap() {
  Transform* t = target.get();
  if (!t) return;
  Heading(heading_);
  Place(heading_, t->position() - heading_ * distance + Vector3::up() * height);
}

void ChaseCamera::OnEnable() {
  Snap();
  // Drawn moved with the car between physics steps, so the two move evenly together.
  if (auto* d = engine().Get<platform::DrawnPoses>())
    if (Transform* t = target.get()) d->DrawWith(transform(), *t);
}

void ChaseCamera::OnDisable() {
  if (auto* d = engine().Get<platform::DrawnPoses>()) d->StopDrawingWith(transform());
}

void ChaseCamera::Update() {
  Transform* t = target.get();
  if (!t) return;
  const float dt = engine().deltaTime();
  if (!(dt > 0)) return;
  Vector3 wanted;
  if (Heading(wanted)) {
    float k = 1 - std::exp(-turnSharpness * dt);
    Vector3 h = Vector3::LerpUnclamped(heading_, wanted, k).normalized();
    heading_ = h == Vector3::zero() ? wanted : h;
  }
  // Across the ground it keeps its distance exactly (no falling back at speed); only the
  // heading and the height lag behind.
  const Vector3 car = t->position();
  Vector3 at = car - heading_ * distance;
  const float k = 1 - std::exp(-followSharpness * dt);
  at.y = LerpF(transform().position().y, car.y + height, k);
  Place(heading_, at);
}

}  // namespace mm
