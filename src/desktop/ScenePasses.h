#pragma once
// The passes that draw one frame's scene: gathering renderers and lights, the sun's shadow
// maps, and each camera's view (sky, meshes, particles, debug rays).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "desktop/GlUtil.h"
#include "desktop/MeshCache.h"
#include "desktop/Textures.h"
#include "platform/DrawnPose.h"
#include "platform/Rendering.h"

namespace mm::desktop {

struct RenderStats {
  int renderers = 0;  // active renderers with a mesh
  int drawn = 0;      // drawn by the screen camera
  int triangles = 0;  // sent for the screen camera's meshes
  int lights = 0;     // point/spot lights used by the screen camera
  int particles = 0;
  int cameras = 0;    // cameras rendered this frame
  int gpuMeshes = 0;  // meshes held on the GPU
  bool shadows = false;
  bool screenCamera = false;
};

class ScenePasses {
 public:
  static constexpr int kMaxLights = 8;
  static constexpr int kShadowCascades = 2;
  static constexpr float kShadowExtent = 80;      // metres across the wide sun shadow map
  static constexpr float kShadowNearExtent = 24;  // and across the sharp one near the camera
  static constexpr float kShadowDepth = 100;      // metres the map reaches toward and from the sun
  static constexpr float kShadowBias = 0.05f;     // metres a receiver may lie behind its caster
  // On a software rasteriser a view is handed over in batches of this many draws, so its
  // threads shade one batch while the next is sent.
  static constexpr int kDrawsPerBatch = 16;

  struct View {
    Vector3 position, forward, right, up;
    Matrix4 view, proj, viewProj;
    float tanHalfFov = 0.57f, aspect = 1, farZ = 1000;
    unsigned mask = ~0u;
    platform::Camera::Clear clear = platform::Camera::Clear::Sky;
    Color background;
  };

  // Meshes are uploaded through `meshes`; counts go into `stats`.
  ScenePasses(MeshCache& meshes, RenderStats& stats) : meshes_(meshes), stats_(stats) {}
  ScenePasses(const ScenePasses&) = delete;
  ScenePasses& operator=(const ScenePasses&) = delete;

  bool Init(Textures& textures, std::string& error);
  void Release();

  // This frame's renderers, lights, sun, sky, fog and quality level.
  void Gather(Engine& engine);
  View MakeView(const platform::Camera& cam, float aspect) const;
  // The sun's shadow maps around `v`; off when the quality level or the sun has none.
  void RenderShadowMap(const View& v);
  void NoShadows() { shadowOn_ = false; }
  bool shadowsOn() const { return shadowOn_; }
  // Draws `v` into the bound framebuffer; `screen` counts it in the stats and lets the
  // debug rays over it when `debugRays`.
  void RenderView(Engine& engine, const View& v, bool screen, bool debugRays);

  const platform::QualityLevel& quality() const { return quality_; }

 private:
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

  platform::DrawnShift DrawnShift(const Transform& t) const;
  // What `it` draws seen from `eye`: its mesh, or the stand-in its distance calls for.
  const GpuMesh* MeshFor(const Item& it, Vector3 eye);
  void DrawSky(const View& v);
  // Gives the number of triangles sent.
  int DrawItems(const View& v, const std::vector<const Item*>& items, bool transparent);
  // The mesh shader variant for these needs, built on first use; null if it will not build.
  Program* MeshProgram(bool shadows, bool lights, std::string* error = nullptr);
  void DrawParticles(Engine& engine, const View& v);
  void DrawDebugRays(Engine& engine, const View& v);

  MeshCache& meshes_;
  RenderStats& stats_;
  Textures* textures_ = nullptr;
  std::map<int, std::unique_ptr<Program>> meshProgs_;  // by variant key
  Program depthProg_, skyProg_, particleProg_, lineProg_;
  GLuint emptyVao_ = 0;
  GLuint dynVao_ = 0, dynVbo_ = 0;
  bool software_ = false;
  const platform::DrawnPoses* drawnPoses_ = nullptr;  // this frame's, from Gather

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

  std::vector<float> scratch_;
};

}  // namespace mm::desktop
