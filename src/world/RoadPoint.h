#pragma once
// A node of a road graph in the global frame, joined to its neighbours both ways.

#include <memory>
#include <vector>

#include "world/Vector3d.h"

namespace mm {

// Points are shared by chunks, segments and each other, so they live in std::shared_ptr
// (std::make_shared<RoadPoint>(pos)). Connections are weak: two joined points list each
// other, and owning links would keep every graph alive forever.
class RoadPoint : public std::enable_shared_from_this<RoadPoint> {
 public:
  explicit RoadPoint(const Vector3d& pos) : globalPosition(pos) {}

  Vector3d globalPosition;
  // In the order the points were joined; an entry reads empty once its point is gone.
  std::vector<std::weak_ptr<RoadPoint>> connections;

  // Joins this point and other both ways, each side only if it does not list the other yet
  // (by identity). A point may join itself and then lists itself once. A null other joins
  // nothing. This point must be held by a std::shared_ptr; otherwise this throws
  // std::bad_weak_ptr before changing anything.
  void ConnectTo(const std::shared_ptr<RoadPoint>& other);
};

}  // namespace mm
