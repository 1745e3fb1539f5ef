#pragma once
// The fight's sounds, synthesised in code like the rest: the creature's roars and the
// shotgun's shots, reload and empty click.
#include <vector>

#include "platform/Audio.h"

namespace mm::sounds {

struct CombatSounds {
  std::vector<platform::AudioClipRef> roars;  // three growls of different pitch and length
  std::vector<platform::AudioClipRef> shots;  // three blasts, picked at random per shot
  platform::AudioClipRef reload;              // shells pushed in, then the pump
  platform::AudioClipRef empty;               // the dry click of an empty magazine
};

// Made on first use and shared by every engine of the process.
const CombatSounds& GetCombatSounds();

}  // namespace mm::sounds
