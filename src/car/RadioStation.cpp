/*
 * Looks up a track by position, turning an out-of-range index into null.
 */
#include "car/RadioStation.h"

namespace mm {

platform::AudioClipRef RadioStation::TrackAt(int index) const {
  if (index < 0 || index >= trackCount()) return nullptr;
  return tracks[static_cast<size_t>(index)];
}

}  // namespace mm
