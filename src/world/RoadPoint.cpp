#include "world/RoadPoint.h"

namespace mm {
namespace {

// Membership by identity; an entry whose point is gone matches nothing.
bool Lists(const RoadPoint& owner, const RoadPoint* point) {
  for (const auto& c : owner.connections)
    if (c.lock().get() == point) return true;
  return false;
}

}  // namespace

void RoadPoint::ConnectTo(const std::shared_ptr<RoadPoint>& other) {
  if (!other) return;
  // Throws std::bad_weak_ptr for a point that no shared_ptr holds, before any change.
  std::shared_ptr<RoadPoint> self = shared_from_this();
  if (!Lists(*this, other.get())) connections.push_back(other);
  if (!Lists(*other, this)) other->connections.push_back(self);
}

}  // namespace mm
