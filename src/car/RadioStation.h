#pragma once
// One station of the car radio: a name and its tracks in playing order.
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace mm {

struct RadioStation {
  std::string stationName;
  std::vector<platform::AudioClipRef> tracks;  // an entry may be missing (null)

  int trackCount() const { return static_cast<int>(tracks.size()); }
  // The clip at `index`; null when the entry is missing or the index lies outside the list.
  platform::AudioClipRef TrackAt(int index) const;
};

}  // namespace mm
