#pragma once
// A grid over the road's markers that answers the road's distance questions without walking
// the whole list, and gives the same answer the walk would, to the bit: the distances are the
// same single-precision horizontal distances and ties go to the lowest index. Where the grid
// cannot promise that (a position or marker that is not a finite number, or a search as wide
// as the road), it walks the list itself.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/Math.h"

namespace mm {

class RoadMarkerIndex {
 public:
  struct Nearest {
    int index = -1;  // -1: no marker within the search limit (or none at all)
    float distance = std::numeric_limits<float>::infinity();
  };

  explicit RoadMarkerIndex(float cellSize = 100.0f);

  // Follow the list's two ends (the index numbers markers by their place in the list).
  void PushBack(Vector3 marker);
  void PushFront(Vector3 marker);
  void Rebuild(const std::deque<Vector3>& markers);
  void Clear();
  // Cheap check that the list is the one indexed: same length and same end markers.
  bool InSyncWith(const std::deque<Vector3>& markers) const;
  std::size_t size() const { return count_; }

  // Whether some marker's horizontal distance to `p` is strictly less than `distance`.
  bool AnyCloserThan(const std::deque<Vector3>& markers, Vector3 p, float distance) const;
  // The marker nearest to `p` horizontally, lowest index among equal distances, as the walk
  // "keep the first, replace only by a strictly smaller distance" finds it; reported only
  // when its distance is at most `limit` (an unlimited search with the default).
  Nearest FindNearest(const std::deque<Vector3>& markers, Vector3 p,
                      float limit = std::numeric_limits<float>::infinity()) const;

  // The two walks the index stands in for, for lists the grid cannot take.
  static bool WalkAnyCloserThan(const std::deque<Vector3>& markers, Vector3 p, float distance);
  static Nearest WalkNearest(const std::deque<Vector3>& markers, Vector3 p);

 private:
  using Key = std::uint64_t;
  static bool Indexable(Vector3 v);
  Key CellKey(long long cx, long long cz) const;
  long long Cell(double v) const;
  void Add(Vector3 marker, long long id);

  float cellSize_;
  std::unordered_map<Key, std::vector<std::int32_t>> cells_;  // stable ids of markers
  long long firstId_ = 0;                                     // stable id of list index 0
  std::size_t count_ = 0;
  std::size_t unindexed_ = 0;  // markers too far out or not finite: the walk is used then
  Vector3 front_, back_;
};

}  // namespace mm
