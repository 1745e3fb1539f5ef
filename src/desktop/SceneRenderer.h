#pragma once
// Draws the engine's 3-D rendering data: mesh renderers with their materials, the sun and
// ambient light of the sky, point and spot lights, fog, the sky gradient, particles, the
// screen camera (through post-processing) and cameras that render into textures.
//
// Quality levels (the values live in the rendering service's table, Rendering::quality()):
//   drawDistance      the camera's far plane is capped to it; renderers whose bounds lie
//                     farther away are not drawn, and the last fifth fades into the fog
//                     colour so nothing pops in at the edge.
//   shadows           sun shadow maps over two squares around the camera, a sharp near one
//                     (kShadowNearExtent) and a wide one (kShadowExtent),
//   shadowResolution  of that many texels per side each, with filtered (PCF) edges.
//   resolutionScale   the 3-D picture is drawn at this fraction of the window and scaled up
//                     by the post pass; the UI is always drawn at full resolution.
//   antiAliasing      MSAA samples of the 3-D picture (0 = off); on a software rasteriser an
//                     edge filter in the post pass instead.
//   shadowTaps        filtered taps per shadow map: 4 spread over three texels, or 1.
// With the table as set up today: low draws 250 m with no shadows at 50 % resolution;
// medium 500 m with 1024 shadow maps of one tap at 70 % resolution; high 1000 m with soft
// 2048 shadow maps at full resolution and 4x MSAA.
//
// Post-processing comes from the active global Volumes, stacked by priority: each effect
// type is taken from the highest-priority volume where it is active (a high-quality
// volume adds bloom over the game's look), scaled by that volume's weight:
//   "ColorGrading": floats "postExposure" (stops), "contrast", "saturation",
//                   "temperature" (each -100..100), colour "colorFilter".
//   "Vignette":     floats "intensity" (0..1, default 0.35), "smoothness" (0..1, default
//                   0.4), colour "color" (default black).
//   "Bloom":        floats "intensity" (default 1), "threshold" (default 1); bright parts
//                   (headlights, emission) bleed light around them.
//   "Tonemapping":  colours up to 0.7 stay as they are, brighter ones bend smoothly toward
//                   white instead of clipping (sunlit sand at noon keeps its colour).
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Engine.h"
#include "desktop/GlUtil.h"
#include "desktop/Textures.h"
#include "platform/DrawnPose.h"
#include "platform/Rendering.h"

namespace mm::platform {
class SkyCore;
}

namespace mm::desktop {

struct RenderStats {
  int renderers = 0;  // active renderers with a mesh
  int drawn = 0;      // drawn by the screen camera
  int lights = 0;     // point/spot lights used by the screen camera
  int particles = 0;
  int cameras = 0;    // cameras rendered this frame
  int gpuMeshes = 0;  // meshes held on the GPU
  bool shadows = false;
  bool screenCamera = false;
};

class SceneRenderer {
 public:
  static constexpr int kMaxLights = 8;
  static constexpr int kShadowCascades = 2;
  static constexpr float kShadowExtent = 80;      // metres across the wide sun shadow map
  static constexpr float kShadowNearExtent = 24;  // and across the sharp one near the camera
  static constexpr float kShadowDepth = 100;      // metres the map reaches toward and from the sun
  static constexpr float kShadowBias = 0.05f;     // metres a receiver may lie behind its caster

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

 private:
  struct GpuMesh {
    std::weak_ptr<Mesh> source;
    unsigned long long version = ~0ull;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    bool indexed = false;
    Bounds bounds;  // local, from the vertices
  };
  struct Item {
    const platform::MeshRenderer* renderer;
    GpuMesh* gpu;
    Matrix4 model;
    float normal[9];
    Bounds bounds;
    bool mirrored;
  };
  struct LightData {
    Vector3 position;
    Vector3 direction;
    Color color;  // times intensity
    float range;
    bool spot;
    float cosOuter, cosInner;
  };
  struct Sun {
    Vector3 toSun{0.3f, 0.8f, 0.2f};
    Color color{1, 0.96f, 0.9f, 1};
    bool shadows = true;
  };
  struct View {
    Vector3 position, forward, right, up;
    Matrix4 view, proj, viewProj;
    float tanHalfFov = 0.57f, aspect = 1, farZ = 1000;
    unsigned mask = ~0u;
    platform::Camera::Clear clear = platform::Camera::Clear::Sky;
    Color background;
  };
  struct Offscreen {
    std::weak_ptr<platform::RenderTexture> source;
    std::string name;
    std::unique_ptr<RenderTarget> target;
    long long frame = 0;
  };
  struct PostSettings {
    bool grade = false, vignette = false, bloom = false;
    float exposure = 0, contrast = 0, saturation = 0, temperature = 0;
    Color filter = Color::white();
    float vigIntensity = 0, vigSmoothness = 0.4f;
    Color vigColor = Color::black();
    float bloomIntensity = 0, bloomThreshold = 1;
    float tonemap = 0;  // share of the tone curve, 0 = off
  };

  GpuMesh* Upload(const MeshRef& mesh);
  void SweepMeshes();
  void Gather(Engine& engine);
  platform::DrawnShift DrawnShift(const Transform& t) const;
  View MakeView(const platform::Camera& cam, float aspect) const;
  void RenderShadowMap(const View& v);
  void RenderView(Engine& engine, const View& v, bool screen);
  void DrawSky(const View& v);
  void DrawItems(const View& v, const std::vector<const Item*>& items, bool transparent);
  // The mesh shader variant for these needs, built on first use; null if it will not build.
  Program* MeshProgram(bool shadows, bool lights, std::string* error = nullptr);
  // The post pass with these effects in (bit 0 bloom, 1 grade, 2 tonemap, 3 vignette,
  // 4 edge filter).
  Program* PostProgram(int effects, std::string* error = nullptr);
  void DrawParticles(Engine& engine, const View& v);
  void DrawDebugRays(Engine& engine, const View& v);
  PostSettings ReadPost(Engine& engine) const;
  void PostProcess(const PostSettings& p, int width, int height);

  Textures* textures_ = nullptr;
  std::map<int, std::unique_ptr<Program>> meshProgs_, postProgs_;  // by variant key
  Program depthProg_, skyProg_, particleProg_, lineProg_, brightProg_, blurProg_;
  GLuint emptyVao_ = 0;
  GLuint dynVao_ = 0, dynVbo_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  const platform::DrawnPoses* drawnPoses_ = nullptr;  // this frame's, from Gather
  long long frame_ = 0;

  // Per-frame data.
  std::vector<Item> items_;
  std::vector<LightData> lights_;
  Sun sun_;
  Color ambient_;
  Color zenith_, horizon_;
  platform::RenderSettings fog_;
  platform::QualityLevel quality_{"Medium", 500, true, 1024, 1, 0};

  // Shadows.
  // [0] the sharp map near the camera, [1] the wide one.
  GLuint shadowFbo_[kShadowCascades] = {}, shadowTex_[kShadowCascades] = {};
  int shadowSize_ = 0;
  bool shadowOn_ = false;
  Matrix4 shadowMatrix_[kShadowCascades];

  // A software rasteriser: multisampling there costs as much as the rest of the frame, so
  // the edge filter of the post pass stands in for it.
  bool software_ = false;
  RenderTarget scene_, bloomA_, bloomB_;
  std::map<const platform::RenderTexture*, Offscreen> offscreen_;
  std::vector<float> scratch_;
  RenderStats stats_;
};

}  // namespace mm::desktop
