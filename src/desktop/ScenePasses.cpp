/*
 * Turns the engine's active renderers, lights and sky into GL draws, in stages that hand data on
 * through member state. Init must come first, since it builds the programs and the vertex arrays;
 * Gather then collects a frame's items, lights, sun and fog. MakeView turns a camera into matrices
 * and culling limits, using the drawn poses and quality level Gather found. RenderShadowMap leaves
 * depth textures, matrices and shadowOn_ for DrawItems, so it has to run before the RenderView
 * that shows those shadows. RenderView culls the items and draws the background, opaque meshes,
 * particles, transparent meshes and finally debug rays. Items keep raw renderer and mesh pointers,
 * so they are good only while those objects live.
 */
#include "desktop/ScenePasses.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameObject.h"
#include "desktop/SceneShaders.h"
#include "platform/Particles.h"
#include "platform/Sky.h"

namespace mm::desktop {

namespace {

using platform::Camera;
using platform::Light;
using platform::MeshRenderer;

// Inverse transpose of the upper 3x3 (normals under non-uniform scale). False when singular.
bool NormalMatrix(const Matrix4& m, float out[9], bool& mirrored) {
  float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A negative determinant means the matrix flips handedness, which also flips triangle winding.
  // DrawItems uses this to choose the front face.
  mirrored = det < 0;
  // The determinant grows with the cube of a uniform scale, so a scale of 0.0001 is already at
  // about 1e-12. Anything flatter would make the division below blow up.
  if (std::fabs(det) < 1e-12f) return false;
  float inv = 1 / det;
  // Inverse transpose, stored column-major: out[col * 3 + row].
  float it[3][3] = {{(e * i - f * h) * inv, -(d * i - f * g) * inv, (d * h - e * g) * inv},
                    {-(b * i - c * h) * inv, (a * i - c * g) * inv, -(a * h - b * g) * inv},
                    {(b * f - c * e) * inv, -(a * f - c * d) * inv, (a * e - b * d) * inv}};
  // Written by columns because the result goes to glUniformMatrix3fv with no transpose. A scale of
  // (2, 1, 1) gives the diagonal 0.5, 1, 1, which keeps normals perpendicular to the stretched
  // surface.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out[col * 3 + row] = it[row][col];
  return true;
}

// The result is the axis-aligned box around the transformed box, so it can be looser than the
// shape but never cuts into it. Absolute matrix entries add up the furthest reach along each world
// axis: half-sizes of 1 turned 45 degrees about y reach 0.707 + 0.707 = 1.414 in x.
Bounds TransformBounds(const Bounds& local, const Matrix4& m) {
  Vector3 c = m.MultiplyPoint(local.center);
  Vector3 e = local.extents();
  Vector3 ext;
  for (int r = 0; r < 3; ++r) {
    float s =
        std::fabs(m.at(r, 0)) * e.x + std::fabs(m.at(r, 1)) * e.y + std::fabs(m.at(r, 2)) * e.z;
    (r == 0 ? ext.x : r == 1 ? ext.y : ext.z) = s;
  }
  return {c, ext * 2};
}

// Clamping the point into the box gives the box's nearest point. A point inside is its own nearest
// point, so the distance is 0; with x from 0 to 2, a point level with the box at x = 5 is 3 away.
float DistanceToBox(Vector3 p, const Bounds& b) {
  Vector3 mn = b.min(), mx = b.max();
  Vector3 q{std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y), std::clamp(p.z, mn.z, mx.z)};
  return Vector3::Distance(p, q);
}

// A point is on the inner side when a*x + b*y + c*z + d is zero or more. The normal is not unit
// length, so that value is good for its sign and not as a distance in metres.
struct Plane {
  float a, b, c, d;
};

// A visible point has clip coordinates between -w and w. Row 3 plus row 0 gives x + w >= 0, row 3
// minus row 0 gives w - x >= 0, and rows 1 and 2 do the same for y and z.
void FrustumPlanes(const Matrix4& vp, Plane out[6]) {
  auto row = [&](int r) { return Plane{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
  Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Plane p, Plane q, float s) {
    return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d};
  };
  out[0] = add(r3, r0, 1);
  out[1] = add(r3, r0, -1);
  out[2] = add(r3, r1, 1);
  out[3] = add(r3, r1, -1);
  out[4] = add(r3, r2, 1);
  out[5] = add(r3, r2, -1);
}

// The radius is how far the box reaches along the plane's normal. Centre value -3 with radius 2 is
// wholly outside, while -1 with radius 2 straddles the plane and is kept. Both scale with the
// normal's length, so the planes need no normalising. A box near a frustum corner can pass while
// out of sight, which costs a draw but loses nothing.
bool BoxInFrustum(const Plane planes[6], const Bounds& b) {
  Vector3 c = b.center, e = b.extents();
  for (int i = 0; i < 6; ++i) {
    const Plane& p = planes[i];
    float dist = p.a * c.x + p.b * c.y + p.c * c.z + p.d;
    float radius = std::fabs(p.a) * e.x + std::fabs(p.b) * e.y + std::fabs(p.c) * e.z;
    if (dist + radius < 0) return false;
  }
  return true;
}

// Draws `g` under `model`: whole, or the runs of its clusters that `visible` keeps (a run of
// neighbouring clusters goes in one draw). Gives the number of triangles sent.
template <class Visible>
int DrawGpuMesh(const GpuMesh& g, const Matrix4& model, Visible visible) {
  gl::BindVertexArray(g.vao);
  // Meshes without indices or clusters go out whole and `visible` is not asked, so callers must
  // have culled them by their full bounds.
  if (!g.indexed) {
    gl::DrawArrays(GL_TRIANGLES, 0, g.count);
    return g.count / 3;
  }
  if (g.clusters.empty()) {
    gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    return g.count / 3;
  }
  // The open run, counted in indices. Merging works only if neighbouring clusters also lie next to
  // each other in the index buffer, since a run is just a start and a length.
  GLsizei first = 0, count = 0;
  int sent = 0;
  auto flush = [&] {
    // An empty run sends nothing, so several hidden clusters in a row cost no draw. GL wants a
    // byte offset here: a run starting at index 300 begins at byte 1200.
    if (count > 0)
      gl::DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(GLuint)));
    sent += count / 3;
    count = 0;
  };
  for (const GpuMesh::Cluster& c : g.clusters) {
    if (!visible(TransformBounds(c.bounds, model))) {
      flush();
      continue;
    }
    // The start is taken only when a run opens. With three clusters of 300 indices and the middle
    // one hidden, this gives two draws, starting at 0 and 600.
    if (count == 0) first = c.first;
    count += c.count;
  }
  flush();
  return sent;
}

// Alpha stays as it was, so intensity changes brightness and not opacity.
Color Scaled(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

const Color kDefaultZenith{0.24f, 0.45f, 0.80f, 1};
const Color kDefaultHorizon{0.72f, 0.80f, 0.90f, 1};

}  // namespace

bool ScenePasses::Init(Textures& textures, std::string& error) {
  // Kept as a pointer and used by later draws, so the Textures object must outlive this one's
  // drawing.
  textures_ = &textures;
  using namespace shaders;
  // Building one mesh variant here makes a broken mesh shader fail at start-up with its message.
  // Other variants are built when first needed.
  if (!MeshProgram(true, true, &error) || !depthProg_.Build("depth", kDepthVs, kDepthFs, error) ||
      !skyProg_.Build("sky", kFullscreenVs, kSkyFs, error) ||
      !particleProg_.Build("particles", kParticleVs, kParticleFs, error) ||
      !lineProg_.Build("lines", kLineVs, kLineFs, error))
    return false;
  software_ = SoftwareRenderer();
  // A core profile needs a vertex array bound even for a draw that reads no attributes, which is
  // how the sky is drawn. The second array and its buffer are shared by particles and debug rays.
  gl::GenVertexArrays(1, &emptyVao_);
  gl::GenVertexArrays(1, &dynVao_);
  gl::GenBuffers(1, &dynVbo_);
  return true;
}

void ScenePasses::Release() {
  for (int i = 0; i < kShadowCascades; ++i) {
    if (shadowFbo_[i]) gl::DeleteFramebuffers(1, &shadowFbo_[i]);
    if (shadowTex_[i]) gl::DeleteTextures(1, &shadowTex_[i]);
    shadowFbo_[i] = shadowTex_[i] = 0;
  }
  // Zero matches no allowed map size, so the next shadow pass after an Init creates its textures
  // again.
  shadowSize_ = 0;
  if (emptyVao_) gl::DeleteVertexArrays(1, &emptyVao_);
  if (dynVao_) gl::DeleteVertexArrays(1, &dynVao_);
  if (dynVbo_) gl::DeleteBuffers(1, &dynVbo_);
  emptyVao_ = dynVao_ = dynVbo_ = 0;
  meshProgs_.clear();
  for (Program* p : {&depthProg_, &skyProg_, &particleProg_, &lineProg_}) p->Release();
}

platform::DrawnShift ScenePasses::DrawnShift(const Transform& t) const {
  return drawnPoses_ ? drawnPoses_->ShiftOf(t) : platform::DrawnShift{};
}

void ScenePasses::Gather(Engine& engine) {
  auto* rendering = engine.Get<platform::Rendering>();
  // Without a Rendering service the fog and quality keep their previous values, or their defaults
  // on the first frame.
  if (rendering) {
    fog_ = rendering->renderSettings();
    quality_ = rendering->quality();
  }

  // Must be set before the loop below and before MakeView, as both read it through DrawnShift.
  // Items and cameras then use the same set of drawn poses.
  drawnPoses_ = engine.Get<platform::DrawnPoses>();
  items_.clear();
  for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->mesh || r->mesh->vertices.empty()) continue;
    GpuMesh* g = meshes_.Upload(r->mesh);
    if (!g || g->count == 0) continue;
    Item it{};
    it.renderer = r;
    it.gpu = g;
    it.model = r->transform().localToWorldMatrix();
    // Moving bodies (and what hangs on them) are drawn between their last two steps.
    if (const platform::DrawnShift shift = DrawnShift(r->transform()); !shift.identity)
      it.model = shift.Matrix() * it.model;
    if (!NormalMatrix(it.model, it.normal, it.mirrored)) continue;  // squashed flat: invisible
    // Taken from the shifted model matrix, so culling, light reach and shadow tests agree with
    // where the object is drawn.
    it.bounds = TransformBounds(g->bounds, it.model);
    items_.push_back(it);
  }
  stats_.renderers = static_cast<int>(items_.size());
  stats_.gpuMeshes = meshes_.size();

  // The sun: the sky's (through its light when it has one), else the brightest directional
  // light, else a fixed afternoon sun.
  lights_.clear();
  const Light* brightest = nullptr;
  for (Light* l : engine.FindObjectsOfType<Light>()) {
    if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
    // Directional lights compete to be the sun and never enter lights_, which holds the rest. On
    // equal intensity the first one found stays.
    if (l->type == Light::Type::Directional) {
      if (!brightest || l->intensity > brightest->intensity) brightest = l;
      continue;
    }
    LightData d;
    d.position = l->transform().position();
    d.direction = l->transform().forward();
    d.color = Scaled(l->color, l->intensity);
    d.range = std::max(l->range, 0.01f);
    d.spot = l->type == Light::Type::Spot;
    // spotAngle is the full cone, so it is halved, and the inner cone is three quarters of that.
    // An angle of 60 gives cosines of about 0.866 outside and 0.924 inside. The clamp keeps the
    // half angle below 90 degrees, so both cosines stay positive.
    float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
    d.cosOuter = std::cos(half);
    d.cosInner = std::cos(half * 0.75f);
    lights_.push_back(d);
  }

  platform::SkyCore* core = nullptr;
  if (auto* sky = engine.Get<platform::Sky>()) core = sky->main();
  zenith_ = kDefaultZenith;
  horizon_ = kDefaultHorizon;
  ambient_ = fog_.ambientColor;
  // Starts from the default sun each frame, so nothing from the last frame's sun lingers. The
  // default direction is not unit length and is normalised next.
  sun_ = Sun{};
  sun_.toSun = sun_.toSun.normalized();
  const Light* sunLight = nullptr;
  if (core) {
    zenith_ = core->zenithColor();
    horizon_ = core->horizonColor();
    sunLight = core->sunLight.get();
    // A sky light that is switched off counts as none, and the sky's own direction, colour and
    // intensity take over. The brightest directional light is considered only when there is no
    // main sky at all.
    if (sunLight && !sunLight->isActiveAndEnabled()) sunLight = nullptr;
    if (!sunLight) {
      sun_.toSun = core->sunDirection();
      sun_.color = Scaled(core->sunColor(), core->sunIntensity());
      sun_.shadows = true;
    }
  } else {
    sunLight = brightest;
  }
  if (sunLight) {
    // A light's forward runs from the sun into the scene, while toSun points back at it.
    sun_.toSun = -sunLight->transform().forward();
    sun_.color = Scaled(sunLight->color, sunLight->intensity);
    sun_.shadows = sunLight->shadows;
  }
}

const GpuMesh* ScenePasses::MeshFor(const Item& it, Vector3 eye) {
  const auto& lods = it.renderer->lods;
  if (lods.empty()) return it.gpu;
  const float d = DistanceToBox(eye, it.bounds);
  const platform::MeshRenderer::Lod* pick = nullptr;
  for (const auto& lod : lods)
    if (lod.mesh && !lod.mesh->vertices.empty() && d >= lod.distance &&
        (!pick || lod.distance >= pick->distance))
      pick = &lod;
  if (!pick) return it.gpu;
  const GpuMesh* g = meshes_.Upload(pick->mesh);
  return g && g->count > 0 ? g : it.gpu;
}

ScenePasses::View ScenePasses::MakeView(const Camera& cam, float aspect) const {
  View v;
  const Transform& t = cam.transform();
  const platform::DrawnShift shift = DrawnShift(t);
  const Quaternion q = shift.Rotation(t.rotation());
  v.position = shift.Point(t.position());
  v.forward = q * Vector3::forward();
  v.right = q * Vector3::right();
  v.up = q * Vector3::up();
  float nearZ = std::max(cam.nearClipPlane, 0.01f);
  // The quality level can shorten the camera's range but not extend it: a far plane of 1000 with a
  // draw distance of 500 gives 500. Staying at least 1 beyond the near plane keeps the projection
  // valid.
  v.farZ = std::max(std::min(cam.farClipPlane, quality_.drawDistance), nearZ + 1);
  float fov = std::clamp(cam.fieldOfView, 1.0f, 179.0f);
  v.aspect = aspect > 0 ? aspect : 1;
  v.tanHalfFov = std::tan(fov * 0.5f * kDeg2Rad);
  v.view = cam.worldToCameraMatrix();
  if (!shift.identity) {
    // As the camera computes it, from the drawn pose.
    v.view = Matrix4::TRS(v.position, q, Vector3::one()).InverseAffine();
    // Transforms look along +z but GL view space looks along -z, so the z row is negated.
    for (int c = 0; c < 4; ++c) v.view.at(2, c) = -v.view.at(2, c);
  }
  v.proj = Matrix4::Perspective(fov, v.aspect, nearZ, v.farZ);
  v.viewProj = v.proj * v.view;
  v.mask = cam.cullingMask;
  v.clear = cam.clearFlags;
  v.background = cam.backgroundColor;
  return v;
}

void ScenePasses::RenderShadowMap(const View& v) {
  // Stays off until the maps are finished, so an early return below leaves the frame unshadowed.
  shadowOn_ = false;
  // For a unit direction, 0.03 is a sun less than 2 degrees above the horizon, where shadows would
  // stretch very far. A nearly black sun is skipped too, as its shadows would not show.
  if (!quality_.shadows || quality_.shadowResolution < 64 || !sun_.shadows ||
      sun_.toSun.y < 0.03f || (sun_.color.r + sun_.color.g + sun_.color.b) <= 0.01f)
    return;
  int size = std::clamp(quality_.shadowResolution, 64, 8192);
  // Textures are rebuilt only when the resolution changes, and otherwise reused from frame to
  // frame.
  if (size != shadowSize_) {
    bool ok = true;
    for (int i = 0; i < kShadowCascades; ++i) {
      if (shadowFbo_[i]) gl::DeleteFramebuffers(1, &shadowFbo_[i]);
      if (shadowTex_[i]) gl::DeleteTextures(1, &shadowTex_[i]);
      gl::GenTextures(1, &shadowTex_[i]);
      gl::BindTexture(GL_TEXTURE_2D, shadowTex_[i]);
      gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // Sampling compares a reference depth with the stored one and yields lit where the reference
      // is nearer or equal. Linear filtering then blends comparison results rather than depths.
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      gl::GenFramebuffers(1, &shadowFbo_[i]);
      gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[i]);
      gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_[i],
                               0);
      // The framebuffer has depth only, so colour reading and writing are switched off.
      gl::DrawBuffer(GL_NONE);
      gl::ReadBuffer(GL_NONE);
      ok = ok && gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // It is all maps or none: one incomplete framebuffer drops every cascade. The zero size makes
    // the next call try again.
    if (!ok) {
      for (int i = 0; i < kShadowCascades; ++i) {
        gl::DeleteFramebuffers(1, &shadowFbo_[i]);
        gl::DeleteTextures(1, &shadowTex_[i]);
        shadowFbo_[i] = shadowTex_[i] = 0;
      }
      shadowSize_ = 0;
      return;
    }
    shadowSize_ = size;
  }

  // Two squares seen from the sun, each around a point a little ahead of the camera: a
  // small sharp one for what is near (the car, the player's surroundings) and a wide one
  // for the rest. Their centres snap to whole texels so edges do not crawl as the camera
  // moves.
  Vector3 f = (-sun_.toSun).normalized();
  // With the sun almost overhead or below, world up is nearly parallel to the light and their
  // cross product would collapse, so forward is the reference instead.
  Vector3 upRef = std::fabs(f.y) > 0.99f ? Vector3::forward() : Vector3::up();
  Vector3 r = Vector3::Cross(upRef, f).normalized();
  Vector3 u = Vector3::Cross(f, r);
  // Height is dropped so that looking up or down does not move the maps off the camera's level.
  Vector3 ahead{v.forward.x, 0, v.forward.z};
  ahead = ahead.normalized();
  const float extents[kShadowCascades] = {kShadowNearExtent, kShadowExtent};

  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_DEPTH_TEST);
  // Both sides of each face cast, so mirrored objects and single-sided sheets need no special
  // winding here.
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the sun, more on steep slopes, so surfaces do not
  // shadow themselves.
  gl::PolygonOffset(1.5f, 3.0f);
  depthProg_.Use();
  for (int cascade = 0; cascade < kShadowCascades; ++cascade) {
    const float half = extents[cascade] * 0.5f;
    // Depth covers every caster the pass draws (within `reach` of the centre) and no more:
    // the tighter the range, the smaller the bias can be, and shadows stay attached to the
    // feet of what casts them.
    const float depth = kShadowDepth;
    // The centre lies a fifth of the map's width ahead: 4.8 m for the 24 m map and 16 m for the 80
    // m one. More of the map then covers what the camera faces.
    Vector3 c = v.position + ahead * (half * 0.4f);
    float texel = extents[cascade] / static_cast<float>(shadowSize_);
    float cx = Vector3::Dot(r, c), cy = Vector3::Dot(u, c);
    // Moves the centre down to the texel grid along both map axes, by less than one texel. With a
    // texel of 0.5, a coordinate of 3.7 becomes 3.5.
    c += r * (std::floor(cx / texel) * texel - cx) + u * (std::floor(cy / texel) * texel - cy);

    Matrix4 lvp;
    for (float& x : lvp.m) x = 0;
    const Vector3 axes[3] = {r, u, f};
    // An orthographic projection built by hand: a point `half` metres sideways from the centre
    // lands at 1, and depths from -100 to 100 m along the light land between -1 and 1.
    const float scale[3] = {1 / half, 1 / half, 1 / depth};
    for (int row = 0; row < 3; ++row) {
      lvp.at(row, 0) = axes[row].x * scale[row];
      lvp.at(row, 1) = axes[row].y * scale[row];
      lvp.at(row, 2) = axes[row].z * scale[row];
      lvp.at(row, 3) = -Vector3::Dot(axes[row], c) * scale[row];
    }
    lvp.at(3, 3) = 1;
    // Maps -1..1 to 0..1, so the result can be used directly as texture coordinates and a
    // reference depth.
    Matrix4 bias;
    for (int i = 0; i < 3; ++i) {
      bias.at(i, i) = 0.5f;
      bias.at(i, 3) = 0.5f;
    }
    shadowMatrix_[cascade] = bias * lvp;

    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[cascade]);
    gl::Viewport(0, 0, shadowSize_, shadowSize_);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    depthProg_.Set("uLightVP", lvp);
    // A square's corners lie about 1.414 times `half` from its centre, so 1.5 takes them in with a
    // little to spare. That is 18 m for the near map and 60 m for the wide one, both inside the
    // depth range.
    const float reach = half * 1.5f;
    for (const Item& it : items_) {
      if (!it.renderer->castShadows) continue;
      const platform::Material* mat = it.renderer->material.get();
      if (mat && mat->transparent) continue;
      if (DistanceToBox(c, it.bounds) > reach) continue;
      if (!(v.mask & Layers::Bit(it.renderer->gameObject().layer))) continue;
      depthProg_.Set("uModel", it.model);
      DrawGpuMesh(*MeshFor(it, v.position), it.model,
                  [&](const Bounds& b) { return DistanceToBox(c, b) <= reach; });
    }
  }
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::BindVertexArray(0);
  // The viewport is still the shadow map's size here and framebuffer 0 is bound, so the caller
  // must set its own target and viewport before RenderView.
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  shadowOn_ = true;
}

void ScenePasses::DrawSky(const View& v) {
  gl::Disable(GL_DEPTH_TEST);
  // The sky neither tests nor writes depth, so whatever is drawn later covers it.
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  skyProg_.Use();
  skyProg_.Set("uForward", v.forward);
  // Scaled so that forward plus or minus these vectors reaches the edges of the view. At 90
  // degrees and aspect 1.5, right has length 1.5 and up has length 1.
  skyProg_.Set("uRight", v.right * (v.tanHalfFov * v.aspect));
  skyProg_.Set("uUp", v.up * v.tanHalfFov);
  skyProg_.SetRgb("uZenith", zenith_);
  skyProg_.SetRgb("uHorizon", horizon_);
  skyProg_.SetRgb("uFogColor", fog_.fogColor);
  skyProg_.Set("uFogOn", fog_.fog ? 1.0f : 0.0f);
  skyProg_.Set("uSunDir", sun_.toSun);
  skyProg_.SetRgb("uSunColor", sun_.color);
  gl::BindVertexArray(emptyVao_);
  // One triangle from three bufferless vertices; the vertex shader has to make their positions
  // itself.
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
  gl::DepthMask(GL_TRUE);
}

Program* ScenePasses::MeshProgram(bool shadows, bool lights, std::string* error) {
  const int fog = !fog_.fog                                                        ? -1
                  : fog_.fogMode == platform::RenderSettings::FogMode::Linear      ? 0
                  : fog_.fogMode == platform::RenderSettings::FogMode::Exponential ? 1
                                                                                   : 2;
  const int taps = quality_.shadowTaps >= 4 ? 4 : 1;
  // Each setting that goes into the defines needs its own bits here, or two variants would share a
  // program. Shadows, 4 taps, no lights and linear fog give 1 + 2 + 0 + 8 = 11. Adding 1 keeps the
  // no-fog value of -1 out of the negatives.
  const int key = (shadows ? 1 : 0) | (taps == 4 ? 2 : 0) | (lights ? 4 : 0) | ((fog + 1) << 3);
  std::unique_ptr<Program>& p = meshProgs_[key];
  // An entry without a program id marks a failed build and is not compiled again on each draw.
  // Held pointers survive new map entries, since the map owns programs through unique_ptr.
  if (p) return p->id() ? p.get() : nullptr;
  p = std::make_unique<Program>();
  const std::string defines = "#define SHADOWS " + std::to_string(shadows ? 1 : 0) +
                              "\n#define SHADOW_TAPS " + std::to_string(taps) +
                              "\n#define LIGHTS " + std::to_string(lights ? 1 : 0) +
                              "\n#define FOG " + std::to_string(fog) + "\n";
  std::string why;
  if (!p->Build("mesh", shaders::kMeshVs, shaders::kMeshFs, why, defines)) {
    if (error) *error = why;
    return nullptr;
  }
  return p.get();
}

int ScenePasses::DrawItems(const View& v, const std::vector<const Item*>& items, bool transparent) {
  if (items.empty()) return 0;
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  if (transparent) {
    gl::Enable(GL_BLEND);
    // Alpha uses its own factors so the target's alpha builds up as coverage: 0.5 drawn over 0
    // leaves 0.5, where the colour factors would leave 0.25.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still hidden by opaque ones but do not hide each other.
    gl::DepthMask(GL_FALSE);
  } else {
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
  }
  gl::ActiveTexture(GL_TEXTURE1);
  // Unit 1 takes the wide map and unit 2 the sharp one, matching the sampler numbers set below.
  // Unit 0 is made active again because material textures are bound there in the loop.
  gl::BindTexture(GL_TEXTURE_2D, shadowTex_[1]);
  gl::ActiveTexture(GL_TEXTURE2);
  gl::BindTexture(GL_TEXTURE_2D, shadowTex_[0]);
  gl::ActiveTexture(GL_TEXTURE0);

  Plane planes[6];
  FrustumPlanes(v.viewProj, planes);

  // The lights nearest to the view, by how close their reach comes.
  std::vector<std::pair<float, const LightData*>> near;
  for (const LightData& l : lights_) {
    // Negative when the camera is inside the light's reach. A light 30 m off with range 25 scores
    // 5 and beats one 10 m off with range 2, which scores 8.
    float d = Vector3::Distance(l.position, v.position) - l.range;
    if (d < v.farZ) near.push_back({d, &l});
  }
  std::sort(near.begin(), near.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  near.resize(std::min<size_t>(near.size(), kMaxLights));

  // Each draw gets the variant it needs: shadows only where they fall, lights only those
  // whose reach touches its bounds (beyond it they add nothing).
  struct Draw {
    const Item* item;
    Program* prog;
    int lights[kMaxLights];
    int lightCount;
  };
  std::vector<Draw> draws;
  draws.reserve(items.size());
  // Keeps the incoming order, which transparent items depend on for blending. The light numbers
  // are positions in `near` after it was cut to kMaxLights, so they fit the fixed array.
  for (const Item* it : items) {
    Draw d{it, nullptr, {}, 0};
    for (size_t i = 0; i < near.size(); ++i)
      if (DistanceToBox(near[i].second->position, it->bounds) < near[i].second->range)
        d.lights[d.lightCount++] = static_cast<int>(i);
    d.prog = MeshProgram(shadowOn_ && it->renderer->receiveShadows, d.lightCount > 0);
    if (d.prog) draws.push_back(d);
  }
  static const platform::Material kDefault = [] {
    platform::Material m("Default");
    m.color = Color(0.7f, 0.7f, 0.7f, 1);
    return m;
  }();
  Program* current = nullptr;
  std::vector<Program*> prepared;
  // Matches no real texture name, so the first draw always binds its texture.
  GLuint boundTex = ~0u;
  int sent = 0, triangles = 0;
  for (const Draw& d : draws) {
    if (++sent % kDrawsPerBatch == 0) StartRasterising(software_);
    Program& prog = *d.prog;
    if (d.prog != current) {
      prog.Use();
      current = d.prog;
      // Uniform values stay with a program when another is used, so the view-wide ones are set
      // once per program in this call, even if draws switch back and forth.
      if (std::find(prepared.begin(), prepared.end(), d.prog) == prepared.end()) {
        prepared.push_back(d.prog);
        prog.Set("uViewProj", v.viewProj);
        prog.Set("uCamPos", v.position);
        prog.Set("uSunDir", sun_.toSun.normalized());
        prog.SetRgb("uSunColor", sun_.color);
        prog.SetRgb("uAmbient", ambient_);
        prog.Set("uShadowMat", shadowMatrix_[1]);
        prog.Set("uShadowNearMat", shadowMatrix_[0]);
        prog.Set("uShadowTexel", shadowSize_ ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        // Turns metres into map depth: the map spans 200 m, so 0.05 m becomes 0.00025.
        prog.Set("uShadowBias", kShadowBias / (2 * kShadowDepth));
        prog.Set("uTex", 0);
        prog.Set("uShadowMap", 1);
        prog.Set("uShadowNear", 2);
        prog.Set("uFog", Color(fog_.fogDensity, fog_.fogStartDistance, fog_.fogEndDistance, 1));
        prog.SetRgb("uFogColor", fog_.fogColor);
        // The fade runs from 80 to 98 percent of the view range, so from 400 to 490 when the range
        // is 500.
        prog.Set("uFade", Vector2(v.farZ * 0.8f, v.farZ * 0.98f));
      }
    }
    if (d.lightCount > 0) {
      // Unused slots stay zero, since the full arrays are uploaded whatever the count.
      float pos[kMaxLights * 4] = {}, col[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {},
                             inner[kMaxLights * 4] = {};
      for (int i = 0; i < d.lightCount; ++i) {
        const LightData& l = *near[static_cast<size_t>(d.lights[i])].second;
        Vector3 ld = l.direction.normalized();
        float* p = pos + i * 4;
        p[0] = l.position.x, p[1] = l.position.y, p[2] = l.position.z, p[3] = l.range;
        float* c = col + i * 4;
        c[0] = l.color.r, c[1] = l.color.g, c[2] = l.color.b, c[3] = l.spot ? 1.0f : 0.0f;
        // A point light's cone takes in every direction.
        float* q = dir + i * 4;
        q[0] = ld.x, q[1] = ld.y, q[2] = ld.z, q[3] = l.spot ? l.cosOuter : -2.0f;
        // Even for a point light the inner value stays above the outer -2, the same order a spot's
        // two cosines have.
        inner[i * 4] = l.spot ? l.cosInner : -1.0f;
      }
      prog.Set("uLightCount", d.lightCount);
      gl::Uniform4fv(prog.Loc("uLightPos"), kMaxLights, pos);
      gl::Uniform4fv(prog.Loc("uLightColor"), kMaxLights, col);
      gl::Uniform4fv(prog.Loc("uLightDir"), kMaxLights, dir);
      gl::Uniform4fv(prog.Loc("uLightInner"), kMaxLights, inner);
    }
    const Item* it = d.item;
    const platform::Material& mat = it->renderer->material ? *it->renderer->material : kDefault;
    prog.Set("uModel", it->model);
    gl::UniformMatrix3fv(prog.Loc("uNormalMat"), 1, GL_FALSE, it->normal);
    prog.Set("uColor", mat.color);
    Color e = mat.emissive() ? mat.emissionColor : Color::black();
    prog.SetRgb("uEmission", e);
    prog.Set("uSmooth", Clamp01(mat.smoothness));
    prog.Set("uTexScale", mat.textureScale);
    GLuint tex = textures_->Get(mat.texture);
    if (tex != boundTex) {
      gl::BindTexture(GL_TEXTURE_2D, tex);
      boundTex = tex;
    }
    if (mat.doubleSided) {
      gl::Disable(GL_CULL_FACE);
    } else {
      gl::Enable(GL_CULL_FACE);
      gl::CullFace(GL_BACK);
      // Faces are clockwise seen from outside; a mirrored object turns them round.
      gl::FrontFace(it->mirrored ? GL_CCW : GL_CW);
    }
    // Clusters are tested against range and frustum again, because a large mesh can pass as a
    // whole while many of its parts are out of view.
    triangles += DrawGpuMesh(*MeshFor(*it, v.position), it->model, [&](const Bounds& b) {
      return DistanceToBox(v.position, b) <= v.farZ && BoxInFrustum(planes, b);
    });
  }
  // Puts back the state that later passes do not set themselves, such as winding and culling.
  gl::BindVertexArray(0);
  gl::FrontFace(GL_CCW);
  gl::Disable(GL_CULL_FACE);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  return triangles;
}

void ScenePasses::DrawParticles(Engine& engine, const View& v) {
  scratch_.clear();
  constexpr size_t kMaxQuads = 20000;
  size_t quads = 0;
  for (auto* ps : engine.FindObjectsOfType<platform::ParticleSystem>()) {
    if (!ps->isActiveAndEnabled()) continue;
    if (!(v.mask & Layers::Bit(ps->gameObject().layer))) continue;
    const Matrix4& m = ps->transform().localToWorldMatrix();
    for (const platform::Particle& p : ps->particles()) {
      // Leaves only the inner loop; later systems then stop at their first particle.
      if (quads >= kMaxQuads) break;
      Vector3 c = ps->worldSpace ? p.position : m.MultiplyPoint(p.position);
      if (Vector3::Distance(c, v.position) > v.farZ) continue;
      // A negative size becomes a quad without area rather than one turned inside out.
      float h = std::max(p.size, 0.0f) * 0.5f;
      // Built from the camera's own axes, so the quad faces the view however the system is turned.
      Vector3 r = v.right * h, u = v.up * h;
      Vector3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
      const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int k : order) {
        const Vector3& q = corners[k];
        // Nine floats per vertex: position, uv, colour. This must match the 36-byte stride and the
        // offsets 12 and 20 below.
        scratch_.insert(scratch_.end(), {q.x, q.y, q.z, uvs[k][0], uvs[k][1], p.color.r, p.color.g,
                                         p.color.b, p.color.a});
      }
      ++quads;
    }
  }
  stats_.particles = static_cast<int>(quads);
  if (!quads) return;
  gl::BindVertexArray(dynVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                 scratch_.data(), GL_STREAM_DRAW);
  const GLsizei stride = 9 * sizeof(float);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  particleProg_.Use();
  particleProg_.Set("uViewProj", v.viewProj);
  gl::Enable(GL_DEPTH_TEST);
  // Particles are not sorted, so writing depth would let one cut holes in others and in the
  // transparent meshes drawn afterwards.
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads * 6));
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
}

void ScenePasses::DrawDebugRays(Engine& engine, const View& v) {
  auto* rendering = engine.Get<platform::Rendering>();
  if (!rendering || !rendering->debugViewsEnabled() || rendering->debugRays().empty()) return;
  scratch_.clear();
  for (const platform::DebugRay& r : rendering->debugRays()) {
    // The direction's length is the length of the line, so a unit vector shows as 1 m.
    Vector3 e = r.start + r.direction;
    scratch_.insert(scratch_.end(),
                    {r.start.x, r.start.y, r.start.z, r.color.r, r.color.g, r.color.b, r.color.a,
                     e.x, e.y, e.z, r.color.r, r.color.g, r.color.b, r.color.a});
  }
  gl::BindVertexArray(dynVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                 scratch_.data(), GL_STREAM_DRAW);
  // Seven floats per vertex: position, then colour at byte 12. The attribute layout is set again
  // each time because particles use the same vertex array with another one.
  const GLsizei stride = 7 * sizeof(float);
  gl::DisableVertexAttribArray(1);  // left on by the particles; lines have no uvs
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  lineProg_.Use();
  lineProg_.Set("uViewProj", v.viewProj);
  gl::Enable(GL_DEPTH_TEST);
  gl::DrawArrays(GL_LINES, 0, static_cast<GLsizei>(scratch_.size() / 7));
  gl::BindVertexArray(0);
}

void ScenePasses::RenderView(Engine& engine, const View& v, bool screen, bool debugRays) {
  switch (v.clear) {
    case Camera::Clear::Sky:
      // glClear obeys the depth mask, so writing must be on or the old depth would remain.
      gl::DepthMask(GL_TRUE);
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      DrawSky(v);
      break;
    case Camera::Clear::SolidColor:
      gl::ClearColor(v.background.r, v.background.g, v.background.b, v.background.a);
      gl::DepthMask(GL_TRUE);
      gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    // Colour is kept, so this view is laid over what the framebuffer already holds.
    case Camera::Clear::DepthOnly:
      gl::DepthMask(GL_TRUE);
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      break;
  }

  Plane planes[6];
  FrustumPlanes(v.viewProj, planes);
  std::vector<const Item*> opaque, transparent;
  for (const Item& it : items_) {
    if (!(v.mask & Layers::Bit(it.renderer->gameObject().layer))) continue;
    if (DistanceToBox(v.position, it.bounds) > v.farZ) continue;
    if (!BoxInFrustum(planes, it.bounds)) continue;
    // A renderer without a material counts as opaque and gets the default grey in DrawItems.
    const platform::Material* m = it.renderer->material.get();
    (m && m->transparent ? transparent : opaque).push_back(&it);
  }
  // Far transparent things first, so nearer ones blend over them.
  std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
    return Vector3::Distance(a->bounds.center, v.position) >
           Vector3::Distance(b->bounds.center, v.position);
  });
  if (screen) {
    stats_.drawn = static_cast<int>(opaque.size() + transparent.size());
    stats_.lights = std::min<int>(static_cast<int>(lights_.size()), kMaxLights);
  }
  // Opaque meshes go first because their depth is what hides the particles and transparent
  // surfaces behind them.
  int triangles = DrawItems(v, opaque, false);
  DrawParticles(engine, v);
  triangles += DrawItems(v, transparent, true);
  if (screen) stats_.triangles = triangles;
  if (screen && debugRays) DrawDebugRays(engine, v);
}

}  // namespace mm::desktop
