#pragma once
// The game's own sounds, synthesised in code: the radio's music, its tuning sweep and static,
// and the short action sounds of doors, items and canisters.
#include <vector>

#include "engine/services/audio/Synth.h"
#include "platform/Audio.h"
#include "scenes/RadioMusic.h"

namespace mm::sounds {

// Every clip is mono at the synthesiser's rate.
inline constexpr int kSampleRate = synth::kSampleRate;

struct GameSounds {
  std::vector<StationClips> stations;  // three stations, two or three tracks each
  platform::AudioClipRef tuning;       // a whistling sweep through the static, about 1.4 s
  platform::AudioClipRef staticLoop;   // seamless radio noise
  platform::AudioClipRef doorOpen;
  platform::AudioClipRef doorClose;
  platform::AudioClipRef pickUp;
  platform::AudioClipRef refuel;      // fuel poured from a canister
  platform::AudioClipRef fillOil;     // oil glugging into the engine
  platform::AudioClipRef drinkWater;  // gulps
  platform::AudioClipRef eatCans;     // a can opened, then chewing
  platform::AudioClipRef bandage;     // cloth torn and wrapped
};

// Made on first use and shared by every engine of the process: clips are immutable, and
// synthesising the music takes a noticeable moment.
const GameSounds& GetGameSounds();

}  // namespace mm::sounds
