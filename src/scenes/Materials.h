#pragma once
// The game's materials. Most models carry their colours in vertex colours, so their
// materials stay white and differ in how they shine.
#include "platform/Rendering.h"

namespace mm::scenes {

// Where the road generator finds the road's material when its scene leaves it unset.
inline constexpr const char* kRoadMaterialPath = "Materials/roads/road material";

struct GameMaterials {
  platform::MaterialRef sand;        // ground tiles (vertex coloured)
  platform::MaterialRef road;        // the road ribbon (vertex coloured lanes)
  platform::MaterialRef vegetation;  // cactuses
  platform::MaterialRef rock;        // cliffs
  platform::MaterialRef carBody;     // paint, glass and trim in vertex colours
  platform::MaterialRef wheel;
  platform::MaterialRef headlight;  // shared by every headlight lamp; glows with "_EMISSION"
  platform::MaterialRef concrete;
  platform::MaterialRef wall;
  platform::MaterialRef roof;
  platform::MaterialRef canopy;
  platform::MaterialRef metal;
  platform::MaterialRef glass;
  platform::MaterialRef pump;
  platform::MaterialRef signPanel;
};

// New materials for one scene (a scene that changes one, like the headlight glow, changes
// only its own). The road material is also registered under kRoadMaterialPath when the
// engine has rendering.
GameMaterials MakeMaterials(platform::Rendering* rendering);

// A plain material of one colour and shine.
platform::MaterialRef MakeMaterial(const char* name, Color color, float smoothness = 0.15f);

}  // namespace mm::scenes
