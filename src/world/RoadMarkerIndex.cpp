/*
 * Files each marker's id in a square grid cell, so that a query reads only the cells around its
 * position. Ids never change once given: growth at the front counts downward, and subtracting
 * firstId_ turns an id back into a list index. The queries read coordinates from the list passed
 * in, so it must be the one that was pushed or rebuilt from. Both fall back to a plain walk when
 * the grid cannot serve or would cost more.
 */
#include "world/RoadMarkerIndex.h"

#include <cmath>
#include <cstring>

namespace mm {

namespace {

// Coordinates beyond this are left to the walk (they would not fit a cell number).
constexpr float kMaxCoordinate = 1e9f;

// A marker at true distance D has a single-precision distance of at least this bound, so a
// cell whose nearest point lies D away cannot hold a marker that ties or beats `best`.
float LowerBound(double d) {
  // For a cell 100 m away the bound is about 99.998, slightly low to absorb rounding.
  return static_cast<float>(d * (1.0 - 1e-5) - 1e-3);
}

bool SameBits(Vector3 a, Vector3 b) {
  // Bits rather than values: a NaN end marker still matches itself and does not force a rebuild on
  // every query.
  return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

}  // namespace

RoadMarkerIndex::RoadMarkerIndex(float cellSize)
    : cellSize_(cellSize > 1.0f && std::isfinite(cellSize) ? cellSize : 100.0f) {}

bool RoadMarkerIndex::Indexable(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.z) && std::fabs(v.x) < kMaxCoordinate &&
         std::fabs(v.z) < kMaxCoordinate;
}

long long RoadMarkerIndex::Cell(double v) const {
  // Floor, not truncation: with 100 m cells, -50 belongs to cell -1 and 50 to cell 0. Truncation
  // would merge them into one double-width cell and break the ring distances.
  return static_cast<long long>(std::floor(v / cellSize_));
}

RoadMarkerIndex::Key RoadMarkerIndex::CellKey(long long cx, long long cz) const {
  // Cells are wider than 1 m and markers lie within 1e9, so their cell numbers fit 32 bits and
  // negative ones keep distinct keys.
  return (static_cast<Key>(static_cast<std::uint32_t>(cx)) << 32) |
         static_cast<Key>(static_cast<std::uint32_t>(cz));
}

void RoadMarkerIndex::Add(Vector3 m, long long id) {
  if (!Indexable(m)) {
    // The marker still uses up its id, because the callers count it, so later ids keep matching
    // list positions.
    ++unindexed_;
    return;
  }
  cells_[CellKey(Cell(m.x), Cell(m.z))].push_back(static_cast<std::int32_t>(id));
}

void RoadMarkerIndex::PushBack(Vector3 m) {
  Add(m, firstId_ + static_cast<long long>(count_));
  ++count_;
  back_ = m;
  if (count_ == 1) front_ = m;
}

void RoadMarkerIndex::PushFront(Vector3 m) {
  // With ids 0, 1 and 2 stored, a new front marker gets -1, and the old id 0 now gives index 0 -
  // (-1) = 1 without touching any cell.
  --firstId_;
  Add(m, firstId_);
  ++count_;
  front_ = m;
  if (count_ == 1) back_ = m;
}

void RoadMarkerIndex::Clear() {
  cells_.clear();
  firstId_ = 0;
  count_ = 0;
  unindexed_ = 0;
  front_ = back_ = Vector3::zero();
}

void RoadMarkerIndex::Rebuild(const std::deque<Vector3>& markers) {
  Clear();
  for (const Vector3& m : markers) PushBack(m);
}

bool RoadMarkerIndex::InSyncWith(const std::deque<Vector3>& markers) const {
  if (markers.size() != count_) return false;
  // A change in the middle goes unnoticed; this relies on the list changing only at its ends.
  return count_ == 0 || (SameBits(markers.front(), front_) && SameBits(markers.back(), back_));
}

bool RoadMarkerIndex::WalkAnyCloserThan(const std::deque<Vector3>& markers, Vector3 p,
                                        float distance) {
  for (const Vector3& m : markers)
    if (Vector3::HorizontalDistance(p, m) < distance) return true;
  return false;
}

RoadMarkerIndex::Nearest RoadMarkerIndex::WalkNearest(const std::deque<Vector3>& markers,
                                                      Vector3 p) {
  Nearest best;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    float d = Vector3::HorizontalDistance(p, markers[i]);
    // The first marker is taken unconditionally, so a list that is not empty yields an index even
    // for an infinite or NaN distance.
    if (i == 0 || d < best.distance) {
      best.index = static_cast<int>(i);
      best.distance = d;
    }
  }
  return best;
}

bool RoadMarkerIndex::AnyCloserThan(const std::deque<Vector3>& markers, Vector3 p,
                                    float distance) const {
  if (markers.empty() || !(distance > 0)) return false;
  // Slightly widened, 15 m to 15.00115 m, so that rounding cannot hide a marker just across a cell
  // border.
  const double reach = static_cast<double>(distance) * (1.0 + 1e-5) + 1e-3;
  if (unindexed_ > 0 || !Indexable(p) || !(reach < kMaxCoordinate))
    return WalkAnyCloserThan(markers, p, distance);
  const long long x0 = Cell(p.x - reach), x1 = Cell(p.x + reach);
  const long long z0 = Cell(p.z - reach), z1 = Cell(p.z + reach);
  const double cellsToVisit = static_cast<double>(x1 - x0 + 1) * static_cast<double>(z1 - z0 + 1);
  // A 15 m query touches at most four 100 m cells, but 1000 m needs at least 441, more than a
  // short list is worth.
  if (cellsToVisit > static_cast<double>(count_) + 16)
    return WalkAnyCloserThan(markers, p, distance);
  for (long long cx = x0; cx <= x1; ++cx)
    for (long long cz = z0; cz <= z1; ++cz) {
      auto it = cells_.find(CellKey(cx, cz));
      if (it == cells_.end()) continue;
      for (std::int32_t id : it->second) {
        const auto i = static_cast<std::size_t>(id - firstId_);
        if (Vector3::HorizontalDistance(p, markers[i]) < distance) return true;
      }
    }
  return false;
}

RoadMarkerIndex::Nearest RoadMarkerIndex::FindNearest(const std::deque<Vector3>& markers, Vector3 p,
                                                      float limit) const {
  if (markers.empty()) return {};
  auto within = [limit](Nearest n) {
    return n.index >= 0 && !(n.distance > limit) ? n : Nearest{};
  };
  if (unindexed_ > 0 || !Indexable(p)) return within(WalkNearest(markers, p));

  const long long cx0 = Cell(p.x), cz0 = Cell(p.z);
  // Beyond this many cells the walk is cheaper.
  const double budget = static_cast<double>(count_) + 64;
  double visited = 0;
  Nearest best;
  for (long long r = 0;; ++r) {
    // Every cell of ring r lies at least (r - 1) cells from p.
    const float lb = LowerBound(r == 0 ? 0.0 : static_cast<double>(r - 1) * cellSize_);
    // Strictly greater, because a ring that can still tie may hold a lower index.
    if (best.index >= 0 && lb > best.distance) break;
    // With a limit of 200 and 100 m cells, rings 0 to 3 are searched, 49 cells in all, and ring 4
    // ends it.
    if (lb > limit) break;
    visited += r == 0 ? 1.0 : 8.0 * static_cast<double>(r);
    // Also what ends an unlimited search whose markers are all far away.
    if (visited > budget) return within(WalkNearest(markers, p));
    auto visit = [&](long long cx, long long cz) {
      auto it = cells_.find(CellKey(cx, cz));
      if (it == cells_.end()) return;
      for (std::int32_t id : it->second) {
        const int i = static_cast<int>(id - firstId_);
        const float d = Vector3::HorizontalDistance(p, markers[static_cast<std::size_t>(i)]);
        // Cells are not visited in list order, so ties must compare indices explicitly.
        if (best.index < 0 || d < best.distance || (d == best.distance && i < best.index)) {
          best.index = i;
          best.distance = d;
        }
      }
    };
    if (r == 0) {
      visit(cx0, cz0);
      continue;
    }
    for (long long cx = cx0 - r; cx <= cx0 + r; ++cx) {
      visit(cx, cz0 - r);
      visit(cx, cz0 + r);
    }
    // The corners were visited with the rows above, so the columns skip them and ring r comes to
    // 8r cells.
    for (long long cz = cz0 - r + 1; cz <= cz0 + r - 1; ++cz) {
      visit(cx0 - r, cz);
      visit(cx0 + r, cz);
    }
  }
  return within(best);
}

}  // namespace mm
