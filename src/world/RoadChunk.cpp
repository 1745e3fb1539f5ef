/*
 * Starts a chunk at its position, not yet generated, lists empty.
 */
#include "world/RoadChunk.h"

namespace mm {

RoadChunk::RoadChunk(const Vector3d& pos) : chunkPosition(pos) {}

}  // namespace mm
