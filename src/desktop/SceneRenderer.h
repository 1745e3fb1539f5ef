#pragma once
// Draws the engine's 3-D rendering data: the cameras that render into textures, then the
// screen camera through post-processing. The work is done by the mesh cache (MeshCache),
// the scene passes (ScenePasses) and the post pass (PostProcessing).
//
// Quality levels (the values live in the rendering service's table, Rendering::quality()):
//   drawDistance      the camera's far plane is capped to it; renderers whose bounds lie
//                     farther away are not drawn, and the last fifth fades into the fog
//                     colour so nothing pops in at the edge.
//   shadows           sun shadow maps over two squares around the camera, a sharp near one
//                     (ScenePasses::kShadowNearExtent) and a wide one (kShadowExtent),
//   shadowResolution  of that many texels per side each, with filtered (PCF) edges.
//   resolutionScale   the 3-D picture is drawn at this fraction of the window and scaled up
//                     by the post pass; the UI is always drawn at full resolution.
//   antiAliasing      MSAA samples of the 3-D picture (0 = off); on a software rasteriser an
//                     edge filter in the post pass instead.
//   shadowTaps        filtered taps per shadow map: 4 spread over three texels, or 1.
// With the table as set up today: low draws 250 m with no shadows at 50 % resolution;
// medium 500 m with 1024 shadow maps of one tap at 70 % resolution; high 1000 m with soft
// 2048 shadow maps at full resolution and 4x MSAA.
#include <map>
#include <memory>
#include <string>

#include "core/Engine.h"
#include "desktop/GlUtil.h"
#include "desktop/MeshCache.h"
#include "desktop/PostProcessing.h"
#include "desktop/ScenePasses.h"
#include "desktop/Textures.h"
#include "platform/Rendering.h"

namespace mm::desktop {

class SceneRenderer {
 public:
  SceneRenderer() = default;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  bool Init(Textures& textures, std::string& error);
  void Shutdown();

  // Renders every camera that draws into a texture, then the screen camera through the
  // post pass into the bound default framebuffer of `width` x `height` pixels (black when
  // no camera shows the screen).
  void Render(Engine& engine, int width, int height);
  // The picture a camera rendered into for this RenderTexture, or 0.
  GLuint TextureFor(const platform::RenderTexture* rt) const;
  // The same by the RenderTexture's name, for UI images that name their picture.
  GLuint TextureFor(const std::string& name) const;
  // Draws the engine's debug rays over the screen camera's picture.
  bool drawDebugRays = false;

  const RenderStats& stats() const { return stats_; }
  MeshCache& meshes() { return meshes_; }

 private:
  struct Offscreen {
    std::weak_ptr<platform::RenderTexture> source;
    std::string name;
    std::unique_ptr<RenderTarget> target;
    long long frame = 0;
  };

  void SweepMeshes();

  RenderStats stats_;
  MeshCache meshes_;
  ScenePasses passes_{meshes_, stats_};
  PostProcessing post_;
  long long frame_ = 0;
  std::map<const platform::RenderTexture*, Offscreen> offscreen_;
};

}  // namespace mm::desktop
