#include "world/StationSpacingIndex.h"

#include <cmath>

namespace mm {

namespace {
constexpr double kMaxCoordinate = 1e12;
}

bool StationSpacingIndex::Indexable(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.z) && std::fabs(v.x) < kMaxCoordinate &&
         std::fabs(v.z) < kMaxCoordinate;
}

long long StationSpacingIndex::Cell(float v) const {
  return static_cast<long long>(std::floor(static_cast<double>(v) / cellSize_));
}

StationSpacingIndex::Key StationSpacingIndex::CellKey(long long cx, long long cz) {
  return (static_cast<Key>(cx) << 32) ^ (static_cast<Key>(cz) & 0xffffffffu);
}

void StationSpacingIndex::Add(Vector3 q) {
  if (seen_ == 0) first_ = q;
  last_ = q;
  ++seen_;
  if (cellSize_ <= 0 || !Indexable(q))
    unindexed_.push_back(q);
  else
    cells_[CellKey(Cell(q.x), Cell(q.z))].push_back(q);
}

void StationSpacingIndex::Rebuild(const std::vector<Vector3>& all, float cellSize) {
  cellSize_ = cellSize;
  cells_.clear();
  unindexed_.clear();
  seen_ = 0;
  for (const Vector3& q : all) Add(q);
}

bool StationSpacingIndex::AnyCloserThan(const std::vector<Vector3>& all, Vector3 p,
                                        float distance) {
  auto walk = [&] {
    for (const Vector3& q : all)
      if (Vector3::HorizontalDistance(q, p) < distance) return true;
    return false;
  };
  // Cells a little wider than the distance: a station closer than it lies in the 3 × 3 block
  // round p's cell, whatever the rounding of the distance.
  const float wanted = distance * 1.01f + 1;
  if (!(distance > 0) || !std::isfinite(wanted) || !Indexable(p) ||
      static_cast<double>(std::fabs(p.x)) / wanted > 1e9 ||
      static_cast<double>(std::fabs(p.z)) / wanted > 1e9)
    return walk();
  // The list is the game's: rebuilt when it is not the one indexed (a cheap check of its
  // length and its two ends).
  const bool same =
      seen_ == all.size() && (all.empty() || (all.front() == first_ && all.back() == last_));
  if (cellSize_ != wanted || !same) Rebuild(all, wanted);

  for (const Vector3& q : unindexed_)
    if (Vector3::HorizontalDistance(q, p) < distance) return true;
  const long long cx = Cell(p.x), cz = Cell(p.z);
  for (long long x = cx - 1; x <= cx + 1; ++x)
    for (long long z = cz - 1; z <= cz + 1; ++z) {
      auto it = cells_.find(CellKey(x, z));
      if (it == cells_.end()) continue;
      for (const Vector3& q : it->second)
        if (Vector3::HorizontalDistance(q, p) < distance) return true;
    }
  return false;
}

}  // namespace mm
