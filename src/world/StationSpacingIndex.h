#pragma once
// The gas stations placed so far, in a grid, to answer "does any lie closer than d?" without
// walking them all. The answer is the walk's, to the bit: the same single-precision
// horizontal distances, compared the same way; where the grid cannot promise that (a point
// that is not a finite number, a distance that is not a finite positive one), it walks.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Math.h"

namespace mm {

class StationSpacingIndex {
 public:
  // Whether some position of `all` (the stations' list, each entry told through Add as it is
  // appended) lies strictly closer than `distance` to `p`, horizontally.
  bool AnyCloserThan(const std::vector<Vector3>& all, Vector3 p, float distance);
  void Add(Vector3 q);

 private:
  using Key = std::uint64_t;
  static bool Indexable(Vector3 v);
  long long Cell(float v) const;
  static Key CellKey(long long cx, long long cz);
  void Rebuild(const std::vector<Vector3>& all, float cellSize);

  float cellSize_ = 0;  // 0: no grid yet
  std::unordered_map<Key, std::vector<Vector3>> cells_;
  std::vector<Vector3> unindexed_;  // positions the grid cannot hold
  std::size_t seen_ = 0;
  Vector3 first_, last_;
};

}  // namespace mm
