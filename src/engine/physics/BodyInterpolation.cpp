/*
 * Keeps each tracked body's last two stepped poses and turns them into the shift from its
 * simulated pose to its drawn one. BeforeStep has to come ahead of AfterStep in a fixed step,
 * because it makes the entry that AfterStep needs. ShiftOf then climbs from an object through its
 * parents to the first live follower link or tracked body, and blends that body's poses by the
 * engine's fixed step fraction.
 */
#include "engine/physics/BodyInterpolation.h"

#include <cmath>

namespace mm::platform {

namespace {

bool Same(Vector3 a, Vector3 b) {
  return (a - b).sqrMagnitude() <= 1e-10f;
}

// q and -q are the same rotation, so the dot product's sign is dropped before it is compared with
// 1.
bool Same(Quaternion a, Quaternion b) {
  return std::fabs(std::fabs(Quaternion::Dot(a, b)) - 1) <= 1e-6f;
}

}  // namespace

void BodyInterpolation::BeforeStep(const Transform& body) {
  const Vector3 p = body.position();
  const Quaternion q = body.rotation();
  auto it = bodies_.find(&body);
  if (it == bodies_.end()) {
    bodies_[&body] = Poses{p, p, q, q};
    return;
  }
  Poses& r = it->second;
  // Moved by game code since the last step (a teleport): no drawing across the jump.
  if (!Same(p, r.position) || !Same(q, r.rotation)) r = Poses{p, p, q, q};
}

void BodyInterpolation::AfterStep(const Transform& body) {
  auto it = bodies_.find(&body);
  if (it == bodies_.end()) return;
  Poses& r = it->second;
  r.prevPosition = r.position;
  r.prevRotation = r.rotation;
  r.position = body.position();
  r.rotation = body.rotation();
}

void BodyInterpolation::Forget(const Transform& body) {
  bodies_.erase(&body);
}

DrawnShift BodyInterpolation::ShiftOfBody(const Transform& t, const Poses& r) const {
  const Vector3 p = t.position();
  const Quaternion q = t.rotation();
  // Moved since its step by game code: drawn where the game put it.
  if (!Same(p, r.position) || !Same(q, r.rotation)) return {};
  // With x at 1 before the step and 2 after it, a fraction of 0.25 draws the body at 1.25.
  const float a = engine_.time().fixedStepFraction;
  const Vector3 dp = Vector3::LerpUnclamped(r.prevPosition, r.position, a);
  const Quaternion dq = Quaternion::Slerp(r.prevRotation, r.rotation, a).normalized();
  DrawnShift s;
  s.rotation = (dq * q.inverse()).normalized();
  // Chosen so that rotation * p + translation gives dp; a child's world point put through the same
  // shift therefore turns about the body with it.
  s.translation = dp - s.rotation * p;
  s.identity = false;
  return s;
}

DrawnShift BodyInterpolation::Find(const Transform& t, int depth) const {
  if (depth > 8) return {};  // a loop of followers draws nothing shifted
  for (const Transform* a = &t; a; a = a->parent()) {
    if (auto f = followers_.find(a); f != followers_.end() && f->second.follower.get() == a) {
      // With its leader gone, the follower takes the shift of whatever its parents lead to.
      if (const Transform* leader = f->second.leader.get()) return Find(*leader, depth + 1);
      continue;
    }
    if (auto b = bodies_.find(a); b != bodies_.end()) return ShiftOfBody(*a, b->second);
  }
  return {};
}

DrawnShift BodyInterpolation::ShiftOf(const Transform& t) const {
  if (bodies_.empty()) return {};
  return Find(t, 0);
}

void BodyInterpolation::DrawWith(const Transform& follower, const Transform& leader) {
  followers_[&follower] = Follow{Ref<Transform>(const_cast<Transform*>(&follower)),
                                 Ref<Transform>(const_cast<Transform*>(&leader))};
}

void BodyInterpolation::StopDrawingWith(const Transform& follower) {
  followers_.erase(&follower);
}

}  // namespace mm::platform
