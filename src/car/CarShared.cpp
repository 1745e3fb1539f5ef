/*
 * Turns a level ratio into fill, lamp and needle settings, and a distance into its label, keeping
 * no state between calls.
 */
#include "car/CarShared.h"

#include <cstdio>

#include "core/Transform.h"
#include "platform/Ui.h"

namespace mm::car {

void ShowGauge(float ratio, platform::Image* fill, platform::Graphic* lamp, Transform* needle,
               float fullAngle, float emptyAngle, Color normal, Color warning) {
  if (fill) fill->fillAmount = ratio;
  if (lamp) lamp->color = ratio < kLowLevelRatio ? warning : normal;
  if (needle) {
    Vector3 e = needle->localEulerAngles();
    // With empty at 50 and full at -50, a ratio of 0.25 gives 50 + 0.25 × -100 = 25 degrees.
    float angle = emptyAngle + Clamp01(ratio) * (fullAngle - emptyAngle);
    needle->SetLocalEulerAngles({angle, e.y, e.z});
  }
}

std::string DistanceLabel(float kilometres) {
  // + 0.0 turns a rounded -0 into 0.
  double whole = RoundHalfEven(static_cast<double>(kilometres)) + 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0fKM", whole);
  return buf;
}

}  // namespace mm::car
