#pragma once
// Templates of the endless world: ground tiles, the cactus, cliffs and gas stations, and
// the hand-placed start tile they all take their size from.
#include <vector>

#include "core/Scene.h"
#include "scenes/ItemTemplates.h"
#include "scenes/Materials.h"

namespace mm::scenes {

// One ground cell is this many metres wide, in x and in z.
inline constexpr float kCellSize = 100;
// The sand's hollows dip at most this far below the road's height.
inline constexpr float kDuneDepth = 0.3f;

struct WorldTemplates {
  std::vector<TemplateRef> groundTiles;  // "GroundTileA" ...; renamed "Chunk_x_z" when laid
  TemplateRef cactus;                    // renamed "Cactus_n" when placed
  std::vector<TemplateRef> cliffs;       // renamed "Cliff_n"
  std::vector<TemplateRef> gasStations;  // renamed "GasStation"; shops with their stock
  ItemTemplates items;                   // the shops' water, bandages and canned food
};

// The meshes are made once here and shared by every copy of a template.
WorldTemplates MakeWorldTemplates(const GameMaterials& materials);

// The start tile: cell (0, 0, 0), centred on the world origin. Its name holds "Plane", so
// the props' free-spot tests ignore its collider.
GameObject& BuildStartTile(SceneBuild& build, const GameMaterials& materials);

}  // namespace mm::scenes
