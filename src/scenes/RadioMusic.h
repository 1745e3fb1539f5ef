#pragma once
// The car radio's stations and their songs, rendered by the synthesiser from recipes.
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace mm::sounds {

struct StationClips {
  std::string name;
  std::vector<platform::AudioClipRef> tracks;
};

// Three stations, two or three looping tracks each. Takes a noticeable moment: call once.
std::vector<StationClips> MakeStations();

}  // namespace mm::sounds
