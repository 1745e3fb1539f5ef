/*
 * Casts a ray down from the body at intervals and switches gravity to match what it finds.
 */
#include "scenes/GroundWait.h"

#include "core/Engine.h"

namespace mm {

void GroundWait::FixedUpdate() {
  platform::Rigidbody* rb = body.get();
  auto* physics = engine().Get<platform::Physics>();
  if (!rb || !physics) return;
  sinceCheck_ += engine().deltaTime();
  if (sinceCheck_ >= checkInterval) {
    sinceCheck_ = 0;
    const unsigned solid = Layers::Bit(Layers::Ground) | Layers::Bit(Layers::Road);
    // Starting 1 m up still catches ground level with the body's position; the extra metre of
    // length keeps the full lookDepth below it.
    const bool ground = physics
                            ->Raycast(rb->position() + Vector3{0, 1, 0}, Vector3::down(),
                                      lookDepth + 1, solid, platform::QueryTriggers::Ignore)
                            .has_value();
    // Equal only when the state must flip, so gravity is set on changes alone.
    if (ground == holding_) {
      holding_ = !ground;
      rb->SetUseGravity(ground);
    }
  }
  if (holding_) {
    Vector3 v = rb->velocity();
    if (v.y != 0) rb->SetVelocity({v.x, 0, v.z});
  }
}

}  // namespace mm
