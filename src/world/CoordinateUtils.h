#pragma once
// The double-precision global frame: a global position is the movable global origin plus
// an engine position. Moving the origin keeps engine coordinates small on long drives.

#include "core/Math.h"
#include "world/Vector3d.h"

namespace mm {

class CoordinateUtils {
 public:
  CoordinateUtils() = delete;

  // Process-wide: (0, 0, 0) until UpdateGlobalOrigin moves it. Tests reset it themselves.
  static inline Vector3d globalOrigin{};

  static Vector3d GlobalFromOrvelPos(Vector3 p);
  // Rounds each component to the nearest float.
  static Vector3 OrvelPosFromGlobal(const Vector3d& g);
  // Nearest multiple of snapSize on each axis; a quotient exactly halfway goes to the even
  // multiple. A snapSize of 0 is plain IEEE arithmetic: every component comes out NaN.
  static Vector3d Snap(const Vector3d& pos, float snapSize);
  // Corner of the chunk holding globalPos: floor on x and z, y always 0. A chunkSize of 0
  // is plain IEEE arithmetic: x and z come out NaN.
  static Vector3d GetChunkPos(const Vector3d& globalPos, float chunkSize);
  // Once the player is more than 1000 m from the engine origin (measured in floats, height
  // included), adds their horizontal offset to the global origin. Moving the objects back
  // toward the engine origin is the caller's job; p itself is left alone.
  static void UpdateGlobalOrigin(Vector3 p);
};

}  // namespace mm
