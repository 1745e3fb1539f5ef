#pragma once
// Helpers shared by the physics world's own sources; not for other code.
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace mm::platform {

inline Vector3 Abs(Vector3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

// Volume of a built box, sphere or capsule shape (0 for a mesh), for the centre of mass.
float ShapeVolume(const Collider::Impl& c);

}  // namespace mm::platform
