#pragma once
#include <array>
#include <vector>

#include "core/Engine.h"
#include "engine/services/ComponentList.h"
#include "platform/Rendering.h"

namespace mm {

// Headless rendering state: materials, scene settings, quality level and debug rays. The
// desktop renderer reads it; nothing here draws.
class RenderingService final : public Service, public platform::Rendering {
 public:
  // Debug rays beyond this many are dropped (a runaway caller must not eat memory).
  static constexpr size_t kMaxDebugRays = 20000;

  explicit RenderingService(Engine& e);

  platform::MaterialRegistry& Materials() override { return materials_; }
  platform::RenderSettings& renderSettings() override { return settings_; }
  void SetQualityLevel(int level) override;
  int qualityLevel() const override { return quality_; }
  const platform::QualityLevel& quality() const override { return levels_[quality_]; }
  const platform::QualityLevel& qualityAt(int level) const override;
  void DrawRay(Vector3 start, Vector3 direction, Color color = Color::white(),
               float duration = 0) override;
  void DrawLine(Vector3 from, Vector3 to, Color color = Color::white(),
                float duration = 0) override;
  const std::vector<platform::DebugRay>& debugRays() const override { return rays_; }
  bool debugViewsEnabled() const override { return debugViews_; }
  void SetDebugViewsEnabled(bool on) override { debugViews_ = on; }
  std::vector<platform::Camera*> cameras() const override;
  void AddCamera(platform::Camera* c) override { cameras_.Add(c); }
  void RemoveCamera(platform::Camera* c) override { cameras_.Remove(c); }

  // Engine: at the start of each frame; drops the rays whose time is up (one-frame rays
  // drawn in the last frame among them).
  void BeginFrame() override;

 private:
  Engine& engine_;
  platform::MaterialRegistry materials_;
  platform::RenderSettings settings_;
  std::array<platform::QualityLevel, 3> levels_;
  int quality_ = 1;
  std::vector<platform::DebugRay> rays_;
  bool debugViews_ = true;
  ComponentList<platform::Camera> cameras_;
};

// Adds the rendering service to an engine (once; a second call returns the first).
RenderingService& InstallRendering(Engine& e);

}  // namespace mm
