/*
 * Reads the stored distance under the tracker's own key, once, so later driving does not update
 * this label.
 */
#include "car/DistanceDisplay.h"

#include "car/CarDistanceTracker.h"
#include "car/CarShared.h"
#include "platform/SavedValue.h"

namespace mm {

void DistanceDisplay::OnCreate() {
  float km = LoadStoredFloat(engine(), CarDistanceTracker::DISTANCE_KEY).value_or(0.0f);
  distanceText->text = car::DistanceLabel(km);
}

}  // namespace mm
