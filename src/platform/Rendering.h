#pragma once
// Rendering data as the game writes it and the renderer reads it. Nothing here draws: the
// headless build keeps the data, the desktop renderer reads it each frame.
//
//   auto* r = engine().Get<platform::Rendering>();
//   auto mat = r->Materials().Load("Materials/roads/road material");   // null if absent
//   r->renderSettings().fogColor = c;
//   r->DrawRay(origin, dir * 5, Color::red());
//
// Components (MeshRenderer, Camera, Light, Volume) are ordinary components; the renderer
// finds them with Engine::FindObjectsOfType. A component that is disabled, or whose object
// is inactive in the hierarchy, is not drawn.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Mesh.h"

namespace mm::platform {

// Keyword that makes a material glow with its emission colour.
inline constexpr std::string_view kEmissionKeyword = "_EMISSION";

// Surface description. Shared through MaterialRef: every renderer holding the same material
// sees a change at once (one headlight material lights every lamp that uses it).
class Material {
 public:
  Material() = default;
  explicit Material(std::string n) : name(std::move(n)) {}

  std::string name;
  Color color = Color::white();          // multiplies the texture and vertex colours
  std::string texture;                   // texture name for the renderer; "" for none
  Vector2 textureScale{1, 1};            // uv tiling
  Color emissionColor = Color::black();  // glow, used while kEmissionKeyword is enabled
  float smoothness = 0.2f;               // 0 matte .. 1 mirror-like highlight
  bool transparent = false;              // blended with colour alpha; drawn after opaque ones
  bool doubleSided = false;              // no back-face culling (foliage cards, signs)

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& keywords() const { return keywords_; }
  // True while the material glows: the emission keyword is on.
  bool emissive() const { return IsKeywordEnabled(kEmissionKeyword); }
  // Counts keyword changes; renderers compare it to skip work. Field writes are not counted.
  unsigned long long version() const { return version_; }
  // An independent copy (for a renderer that must change alone).
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

 private:
  std::set<std::string, std::less<>> keywords_;
  unsigned long long version_ = 0;
};
using MaterialRef = std::shared_ptr<Material>;

// Materials by resource path ("Materials/roads/road material"). The game's resources are
// registered at start-up; loading returns the registered material itself (shared).
class MaterialRegistry {
 public:
  // Replaces any material registered under that path. A null material removes the path.
  void Register(std::string path, MaterialRef material);
  // The registered material, or null when nothing is registered under that path.
  MaterialRef Load(std::string_view path) const;
  bool Has(std::string_view path) const { return Load(path) != nullptr; }
  std::vector<std::string> paths() const;  // sorted
  void Clear() { materials_.clear(); }

 private:
  std::map<std::string, MaterialRef, std::less<>> materials_;
};

// Draws a mesh with a material at its object's world pose.
class MeshRenderer : public Component {
 public:
  // A lighter stand-in for the mesh, drawn in its place from `distance` metres on.
  struct Lod {
    MeshRef mesh;
    float distance = 0;
  };

  MeshRef mesh;          // null draws nothing
  MaterialRef material;  // null draws with the renderer's default grey
  bool castShadows = true;
  bool receiveShadows = true;
  // Level of detail: once the camera is at least a stand-in's distance from `bounds()`, the
  // farthest such stand-in is drawn instead of `mesh` (shadows too). Drawing only: colliders
  // keep their own meshes.
  std::vector<Lod> lods;

  // World-space axis-aligned box around the mesh's local bounds under the object's
  // position, rotation and scale (all eight corners transformed). Without a mesh: a box of
  // size zero at the object's position.
  Bounds bounds() const;
};

// An off-screen picture a camera renders into and an on-screen image shows. Identity is the
// pointer: the camera and the UI image share one RenderTextureRef.
struct RenderTexture {
  std::string name;
  int width = 512;
  int height = 256;
};
using RenderTextureRef = std::shared_ptr<RenderTexture>;

// A view into the world from its object's pose, looking along +z.
class Camera : public Component {
 public:
  enum class Clear { Sky, SolidColor, DepthOnly };

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Clear clearFlags = Clear::Sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};  // for SolidColor
  float depth = 0;  // drawing order among cameras with the same target: lower first
  // Null: the screen. Otherwise the picture this camera renders into (the rear view).
  RenderTextureRef targetTexture;
  unsigned cullingMask = 0xFFFFFFFFu;  // layers drawn (Layers::Bit)

  // World-to-camera matrix (camera looks along -z in view space, as OpenGL expects).
  Matrix4 worldToCameraMatrix() const;
  Matrix4 projectionMatrix(float aspect) const;

 protected:
  // Engine: on enable/disable; joins and leaves the rendering service's list of cameras.
  void OnEnable() override;
  void OnDisable() override;
};

// A light source at its object's pose. Directional and spot lights shine along +z.
class Light : public Component {
 public:
  enum class Type { Directional, Point, Spot };

  Type type = Type::Point;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;      // metres; point and spot
  float spotAngle = 30;  // full cone angle, degrees; spot
  bool shadows = false;  // directional only in the desktop renderer
};

// Scene-wide look: fog and ambient light. One per engine; scenes set it when they build.
struct RenderSettings {
  enum class FogMode { Linear, Exponential, ExponentialSquared };
  bool fog = true;
  Color fogColor{0.75f, 0.68f, 0.55f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.004f;    // exponential modes
  float fogStartDistance = 50;  // linear
  float fogEndDistance = 400;   // linear
  Color ambientColor{0.45f, 0.42f, 0.38f, 1};
};

// What one quality level changes in the renderer. Level 0 low, 1 medium (the default),
// 2 high. The table: low 250 m, no shadows, 50 % resolution; medium 500 m, 1024 shadows of
// one tap, 70 % resolution; high 1000 m, 2048 soft shadows, 4x MSAA. Post-processing is
// switched by the settings panel through the profile's effects, not here.
struct QualityLevel {
  std::string name;
  float drawDistance;     // metres; camera far plane is capped to it
  bool shadows;           // sun shadow map
  int shadowResolution;   // texels per side
  float resolutionScale;  // 3-D scene rendered at this fraction of the window size
  int antiAliasing;       // MSAA samples (0 = off)
  int shadowTaps = 4;     // filtered taps per shadow map: 4 soft, 1 the map's own 2x2 filter
};

// A post-processing effect of a profile: a type name ("Vignette", "ColorGrading",
// "Bloom", ...), an active flag, and named parameters.
class PostEffect {
 public:
  PostEffect() = default;
  explicit PostEffect(std::string t) : type(std::move(t)) {}

  std::string type;
  bool active = true;
  std::map<std::string, float, std::less<>> floats;  // e.g. "intensity", "threshold"
  std::map<std::string, Color, std::less<>> colors;  // e.g. "color", "colorFilter"

  float GetFloat(std::string_view key, float fallback = 0) const;
  Color GetColor(std::string_view key, Color fallback = Color::white()) const;
  void SetFloat(std::string key, float v) { floats[std::move(key)] = v; }
  void SetColor(std::string key, Color c) { colors[std::move(key)] = c; }
};

// A set of post-processing effects, shared by the volumes that use it.
class Profile {
 public:
  Profile() = default;
  explicit Profile(std::string n) : name(std::move(n)) {}

  std::string name;
  std::vector<std::shared_ptr<PostEffect>> effects;  // every effect component, in order

  // Appends a new effect of that type and returns it.
  PostEffect& Add(std::string type);
  // First effect of that type, or null.
  PostEffect* Get(std::string_view type) const;
  void SetAllActive(bool active) {
    for (auto& e : effects)
      if (e) e->active = active;
  }
};
using ProfileRef = std::shared_ptr<Profile>;

// Applies a post-processing profile to the cameras. A global volume applies everywhere;
// several active volumes stack: each effect type comes from the highest-priority volume
// where that effect is active.
class Volume : public Component {
 public:
  ProfileRef profile;  // swap to change the look at once; null applies nothing
  bool isGlobal = true;
  float weight = 1;  // 0..1 blend toward the profile
  float priority = 0;
};

// A line drawn in development views: from `start` along `direction` (its length is the
// line's length).
struct DebugRay {
  Vector3 start;
  Vector3 direction;
  Color color = Color::white();
  float remaining = 0;  // seconds of real time left; 0 means this frame only
};

// The rendering service.
class Rendering {
 public:
  virtual ~Rendering() = default;

  virtual MaterialRegistry& Materials() = 0;
  virtual RenderSettings& renderSettings() = 0;

  // Quality level 0, 1 or 2; others are clamped into that range.
  virtual void SetQualityLevel(int level) = 0;
  virtual int qualityLevel() const = 0;
  // The table entry of the current level.
  virtual const QualityLevel& quality() const = 0;
  // The table entry of a level (clamped).
  virtual const QualityLevel& qualityAt(int level) const = 0;

  // Records a debug line. `duration` in real seconds; 0 keeps it for the current frame only
  // (until the start of the next frame). Rays are only drawn by development views.
  virtual void DrawRay(Vector3 start, Vector3 direction, Color color = Color::white(),
                       float duration = 0) = 0;
  virtual void DrawLine(Vector3 from, Vector3 to, Color color = Color::white(),
                        float duration = 0) = 0;
  virtual const std::vector<DebugRay>& debugRays() const = 0;
  // Development views show debug rays; release views may switch them off. Recording goes
  // on either way (cheap, and tests read it).
  virtual bool debugViewsEnabled() const = 0;
  virtual void SetDebugViewsEnabled(bool on) = 0;

  // The enabled cameras on active objects, in the order they were enabled. Cameras join and
  // leave by themselves.
  virtual std::vector<Camera*> cameras() const = 0;
  virtual void AddCamera(Camera* c) = 0;
  virtual void RemoveCamera(Camera* c) = 0;
};

}  // namespace mm::platform
