#pragma once
// Keeps a newly laid stretch of road clear. Markers lie a segment length apart and props can
// be wide, so clearing round the markers alone leaves props standing on the asphalt between
// them; this clears the strip along the segment itself.
#include "core/Math.h"

namespace mm {

class Engine;

namespace roadside {

// Half the width of the strip kept clear of cactuses and cliffs: the road and a verge on
// either side wide enough for a car that leaves the asphalt.
float PropStripHalfWidth(float roadWidth);

// Along the horizontal segment from `a` to `b` (at the road's height): destroys every object
// whose collider reaches into the strip and whose name contains "Cactus", or else "Cliff"
// (the carrying object's own name, as the marker clearing does), and every gas station
// ("GasStation", the carrying object or one of its parents) that reaches onto the asphalt
// itself. Destruction is the engine's ordinary one, at the end of the frame.
void ClearAlongSegment(Engine& engine, Vector3 a, Vector3 b, float roadWidth);

}  // namespace roadside
}  // namespace mm
