/*
 * Converts between engine positions and a double-precision global frame through one shared origin,
 * and rounds global positions to grids.
 */
#include "world/CoordinateUtils.h"

#include <cmath>

namespace mm {

Vector3d CoordinateUtils::GlobalFromOrvelPos(Vector3 p) {
  return globalOrigin + p;
}

Vector3 CoordinateUtils::OrvelPosFromGlobal(const Vector3d& g) {
  return static_cast<Vector3>(g - globalOrigin);
}

// A snapSize of 10 takes 25 to 20 and 35 to 40.
Vector3d CoordinateUtils::Snap(const Vector3d& pos, float snapSize) {
  double s = snapSize;
  return {RoundHalfEven(pos.x / s) * s, RoundHalfEven(pos.y / s) * s, RoundHalfEven(pos.z / s) * s};
}

// Floor keeps cells equally wide across zero: with a chunkSize of 100, x = -30 gives -100 and x =
// 30 gives 0.
Vector3d CoordinateUtils::GetChunkPos(const Vector3d& globalPos, float chunkSize) {
  double c = chunkSize;
  return {std::floor(globalPos.x / c) * c, 0, std::floor(globalPos.z / c) * c};
}

void CoordinateUtils::UpdateGlobalOrigin(Vector3 p) {
  // Single precision on purpose: the test is on the engine's own float position.
  float distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  // For p = (800, 700, 0) the distance is about 1063, and the origin moves by (800, 0, 0).
  if (distance > 1000.0f)
    globalOrigin = globalOrigin + Vector3d(static_cast<double>(p.x), 0.0, static_cast<double>(p.z));
}

}  // namespace mm
