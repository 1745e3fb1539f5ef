#pragma once
// Small pieces the car's gauges and odometer share.
#include <string>

#include "core/Math.h"

namespace mm {
class Transform;
namespace platform {
class Image;
class Graphic;
}  // namespace platform
}  // namespace mm

namespace mm::car {

// Lamp colours switch below this fraction of the maximum.
inline constexpr float kLowLevelRatio = 0.2f;

// Shows `ratio` (level ÷ maximum, unclamped) on a gauge's optional pieces: the fill takes
// the raw ratio, the lamp turns `warning` below 20 %, and the needle's local x angle goes
// from `emptyAngle` to `fullAngle` over the ratio clamped to 0..1 (its y and z stay).
void ShowGauge(float ratio, platform::Image* fill, platform::Graphic* lamp, Transform* needle,
               float fullAngle, float emptyAngle, Color normal, Color warning);

// The odometer's text: kilometres rounded half to even, then "KM" ("0KM", "1234KM").
std::string DistanceLabel(float kilometres);

}  // namespace mm::car
