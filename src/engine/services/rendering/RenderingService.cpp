/*
 * Keeps the state a renderer reads: quality level, debug rays and cameras. Rays are queued during
 * a frame and aged when the next begins, while cameras are filtered for activity on each query.
 */
#include "engine/services/rendering/RenderingService.h"

#include <algorithm>
#include <cmath>

namespace mm {

RenderingService::RenderingService(Engine& e) : engine_(e) {
  // What each level changes in the renderer; the desktop renderer reads these.
  levels_[0] = {"Low", 250, false, 0, 0.5f, 0};
  levels_[1] = {"Medium", 500, true, 1024, 0.7f, 0, 1};
  levels_[2] = {"High", 1000, true, 2048, 1.0f, 4};
}

void RenderingService::SetQualityLevel(int level) {
  // The clamp lets quality() index levels_ without a check: 7 becomes 2, -1 becomes 0.
  quality_ = std::clamp(level, 0, 2);
}

const platform::QualityLevel& RenderingService::qualityAt(int level) const {
  return levels_[static_cast<size_t>(std::clamp(level, 0, 2))];
}

void RenderingService::DrawRay(Vector3 start, Vector3 direction, Color color, float duration) {
  if (rays_.size() >= kMaxDebugRays) return;
  // A NaN or infinite duration would never count down to zero, so it becomes a one-frame ray.
  if (!std::isfinite(duration) || duration < 0) duration = 0;
  rays_.push_back({start, direction, color, duration});
}

void RenderingService::DrawLine(Vector3 from, Vector3 to, Color color, float duration) {
  DrawRay(from, to - from, color, duration);
}

void RenderingService::BeginFrame() {
  // Unscaled time lets rays run out even while the game is slowed or paused.
  const float dt = engine_.time().unscaledDeltaTime;
  for (auto& r : rays_) r.remaining -= dt;
  std::erase_if(rays_, [](const platform::DebugRay& r) { return r.remaining <= 0; });
}

std::vector<platform::Camera*> RenderingService::cameras() const {
  std::vector<platform::Camera*> out;
  for (const auto& r : cameras_.items())
    if (platform::Camera* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

RenderingService& InstallRendering(Engine& e) {
  // Only a service of this class counts as already installed.
  if (auto* s = dynamic_cast<RenderingService*>(e.Get<platform::Rendering>())) return *s;
  auto& s = e.AddService<platform::Rendering>(std::make_unique<RenderingService>(e));
  // Cameras enabled before the service existed join it.
  for (platform::Camera* c : e.FindObjectsOfType<platform::Camera>())
    if (c->isActiveAndEnabled()) s.AddCamera(c);
  return s;
}

}  // namespace mm
