/*
 * Draws one frame from the engine's cameras. Render gathers the scene, makes the shadow maps once,
 * draws the texture cameras in depth order and ends with a single screen camera between the post
 * pass's BeginScene and Finish. Pictures of texture cameras stay in a map keyed by RenderTexture
 * address, where TextureFor finds them until a sweep drops the dead ones. Init has to succeed
 * before the first Render.
 */
#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mm::desktop {

using platform::Camera;

SceneRenderer::~SceneRenderer() {
  Shutdown();
}

bool SceneRenderer::Init(Textures& textures, std::string& error) {
  return passes_.Init(textures, error) && post_.Init(textures, error);
}

void SceneRenderer::Shutdown() {
  if (!gl::DeleteBuffers) return;
  meshes_.Release();
  offscreen_.clear();
  post_.Release();
  passes_.Release();
}

void SceneRenderer::SweepMeshes() {
  meshes_.Sweep();
  for (auto it = offscreen_.begin(); it != offscreen_.end();)
    it = it->second.source.expired() ? offscreen_.erase(it) : std::next(it);
}

void SceneRenderer::Render(Engine& engine, int width, int height) {
  ++frame_;
  stats_ = RenderStats{};
  if (frame_ % 60 == 0) SweepMeshes();
  passes_.Gather(engine);

  std::vector<Camera*> offscreen;
  Camera* screen = nullptr;
  // Of several screen cameras the one with the greatest depth is drawn, and >= lets a later one
  // win a tie: depths 0, 1, 1 pick the third.
  for (Camera* c : engine.FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->targetTexture)
      offscreen.push_back(c);
    else if (!screen || c->depth >= screen->depth)
      screen = c;
  }
  std::stable_sort(offscreen.begin(), offscreen.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  // Shadows follow the screen camera (or the first picture camera when none).
  const Camera* shadowCam = screen ? screen : (offscreen.empty() ? nullptr : offscreen.front());
  if (shadowCam)
    passes_.RenderShadowMap(passes_.MakeView(*shadowCam, width, height));
  else
    passes_.NoShadows();
  stats_.shadows = passes_.shadowsOn();

  for (Camera* c : offscreen) {
    const platform::RenderTextureRef& rt = c->targetTexture;
    Offscreen& o = offscreen_[rt.get()];
    // The key is a bare address, which a new RenderTexture can reuse after the old one died.
    // Comparing the owner catches that and starts with a fresh target.
    if (o.source.expired() || o.source.lock() != rt) {
      o = Offscreen{};
      o.source = rt;
      o.target = std::make_unique<RenderTarget>();
    }
    o.name = rt->name;
    int w = std::clamp(rt->width, 1, 4096), h = std::clamp(rt->height, 1, 4096);
    if (!o.target->Ensure(w, h, 0, true)) continue;
    o.target->BindDraw();
    // The colour is cleared for the first camera on this target in a frame only, so a second one
    // draws over the first. A new entry holds frame 0 while frame_ is at least 1, so it counts as
    // undrawn.
    if (o.frame != frame_ && c->clearFlags == Camera::Clear::DepthOnly) {
      gl::ClearColor(0, 0, 0, 1);
      gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    o.frame = frame_;
    passes_.RenderView(engine, passes_.MakeView(*c, w, h), false, drawDebugRays);
    ++stats_.cameras;
  }

  if (!screen) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  stats_.screenCamera = true;
  int sw = 0, sh = 0;
  if (!post_.BeginScene(passes_.quality(), width, height, sw, sh)) return;
  if (screen->clearFlags == Camera::Clear::DepthOnly) {
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
  }
  passes_.RenderView(engine, passes_.MakeView(*screen, sw, sh), true, drawDebugRays);
  ++stats_.cameras;
  post_.Finish(engine, passes_.quality(), width, height);
}

GLuint SceneRenderer::TextureFor(const platform::RenderTexture* rt) const {
  auto it = offscreen_.find(rt);
  return it != offscreen_.end() && it->second.target ? it->second.target->texture() : 0;
}

GLuint SceneRenderer::TextureFor(const std::string& name) const {
  if (name.empty()) return 0;
  for (auto& [key, o] : offscreen_)
    if (o.name == name && o.target && !o.source.expired()) return o.target->texture();
  return 0;
}

}  // namespace mm::desktop
