#pragma once
// A simple driver for tests and benchmarks: it holds a speed and steers for the road marker
// after the one nearest the car. Header-only, so benchmarks can use it too.
#include <algorithm>
#include <cstddef>
#include <deque>

#include "core/Math.h"
#include "core/Transform.h"
#include "platform/Input.h"
#include "platform/Vehicle.h"

namespace mm::test {

inline void DriveAlongRoad(platform::InputFeed& input, const Transform& car,
                           const platform::VehicleController& vc, const std::deque<Vector3>& m,
                           float kmh) {
  if (m.empty()) return;
  const Vector3 p = car.position(), f = car.forward();
  size_t nearest = 0;
  for (size_t k = 1; k < m.size(); ++k)
    if (Vector3::HorizontalDistance(m[k], p) < Vector3::HorizontalDistance(m[nearest], p))
      nearest = k;
  Vector3 to = m[std::min(nearest + 1, m.size() - 1)] - p;
  to = Vector3{to.x, 0, to.z}.normalized();
  input.SetAxis(platform::Axes::Steer, std::clamp(3 * (f.z * to.x - f.x * to.z), -1.0f, 1.0f));
  input.SetAxis(platform::Axes::Throttle, vc.speed() < kmh ? 1.0f : 0.0f);
}

}  // namespace mm::test
