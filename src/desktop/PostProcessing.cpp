/*
 * Draws the scene into an off-screen target and carries it to the window through the volumes'
 * effects. Init comes first; each frame then goes through BeginScene, the scene's own drawing and
 * Finish, which resolves the samples, reads the volumes and runs the passes. Bloom is worked out
 * in two quarter-size targets before one last full-screen pass combines everything. That pass has
 * a shader variant per set of effects, compiled on first use and kept until Release.
 */
#include "desktop/PostProcessing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/SceneShaders.h"

namespace mm::desktop {

bool PostProcessing::Init(Textures& textures, std::string& error) {
  textures_ = &textures;
  using namespace shaders;
  // 31 sets all five effect bits, so the full variant is compiled here and its errors surface at
  // start-up, not in the middle of a frame.
  if (!PostProgram(31, &error) || !brightProg_.Build("bright", kFullscreenVs, kBrightFs, error) ||
      !blurProg_.Build("blur", kFullscreenVs, kBlurFs, error))
    return false;
  software_ = SoftwareRenderer();
  // The core profile refuses to draw without a vertex array bound, even though the full-screen
  // passes set up no vertex attributes.
  gl::GenVertexArrays(1, &emptyVao_);
  return true;
}

void PostProcessing::Release() {
  scene_.Release();
  bloomA_.Release();
  bloomB_.Release();
  if (emptyVao_) gl::DeleteVertexArrays(1, &emptyVao_);
  emptyVao_ = 0;
  postProgs_.clear();
  for (Program* p : {&brightProg_, &blurProg_}) p->Release();
}

bool PostProcessing::BeginScene(const platform::QualityLevel& quality, int width, int height,
                                int& sceneWidth, int& sceneHeight) {
  float scale = std::clamp(quality.resolutionScale, 0.25f, 2.0f);
  // 1920 at a scale of 0.75 becomes 1440; the lower bound of 1 keeps a minimised window from
  // asking for an empty target.
  int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  int samples = software_ ? 0 : std::clamp(quality.antiAliasing, 0, 16);
  // Falls back in steps: first without samples, then to 8-bit colour, which clips at 1 and so
  // loses the brighter values bloom and the tone curve work from.
  if (!scene_.Ensure(sw, sh, samples, true, GL_RGBA16F) &&
      !scene_.Ensure(sw, sh, 0, true, GL_RGBA16F) && !scene_.Ensure(sw, sh, 0, true, GL_RGBA8)) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  // Needed each frame, because Ensure returns early without binding anything when the target
  // already fits.
  scene_.BindDraw();
  sceneWidth = sw;
  sceneHeight = sh;
  return true;
}

void PostProcessing::Finish(Engine& engine, const platform::QualityLevel& quality, int width,
                            int height) {
  // The passes sample scene_'s texture, which holds this frame's multisampled picture only after
  // the resolve.
  scene_.Resolve();
  PostProcess(ReadPost(engine), quality, width, height);
}

Program* PostProcessing::PostProgram(int effects, std::string* error) {
  std::unique_ptr<Program>& p = postProgs_[effects];
  // A variant that failed to build stays in the map with id 0, so it yields null from then on
  // without being compiled every frame.
  if (p) return p->id() ? p.get() : nullptr;
  p = std::make_unique<Program>();
  std::string defines;
  const char* names[] = {"BLOOM", "GRADE", "TONEMAP", "VIGNETTE", "EDGES"};
  // Each effect is defined as 1 or 0, never left undefined. `effects` = 5 has bits 0 and 2 set, so
  // BLOOM and TONEMAP are 1 and the other three 0.
  for (int i = 0; i < 5; ++i)
    defines += std::string("#define ") + names[i] + ((effects >> i) & 1 ? " 1\n" : " 0\n");
  std::string why;
  if (!p->Build("post", shaders::kFullscreenVs, shaders::kPostFs, why, defines)) {
    if (error) *error = why;
    return nullptr;
  }
  return p.get();
}

PostProcessing::PostSettings PostProcessing::ReadPost(Engine& engine) const {
  PostSettings p;
  // Global volumes stack from the lowest priority up: each effect type comes from the
  // highest-priority volume where it is active (the game's look, with the high-quality
  // extras over it). Equal priorities keep the scene's order.
  std::vector<const platform::Volume*> volumes;
  for (platform::Volume* vol : engine.FindObjectsOfType<platform::Volume>())
    if (vol->isActiveAndEnabled() && vol->profile && vol->isGlobal && Clamp01(vol->weight) > 0)
      volumes.push_back(vol);
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const platform::Volume* a, const platform::Volume* b) {
                     return a->priority < b->priority;
                   });
  float gradeWeight = 0;
  // Later volumes overwrite what earlier ones stored, so the last active effect of a type wins
  // outright; values from two volumes are not blended.
  for (const platform::Volume* vol : volumes) {
    const float w = Clamp01(vol->weight);
    for (const auto& e : vol->profile->effects) {
      if (!e || !e->active) continue;
      if (e->type == "ColorGrading") {
        p.grade = true;
        // Held back until after the loop, since a higher volume may still replace both the
        // settings and the weight.
        gradeWeight = w;
        p.exposure = e->GetFloat("postExposure", 0);
        p.contrast = std::clamp(e->GetFloat("contrast", 0), -100.0f, 100.0f) / 100;
        p.saturation = std::clamp(e->GetFloat("saturation", 0), -100.0f, 100.0f) / 100;
        p.temperature = std::clamp(e->GetFloat("temperature", 0), -100.0f, 100.0f) / 100;
        p.filter = e->GetColor("colorFilter", Color::white());
      } else if (e->type == "Vignette") {
        p.vignette = true;
        // The weight scales just the strength of the vignette; smoothness and colour are taken as
        // given.
        p.vigIntensity = Clamp01(e->GetFloat("intensity", 0.35f)) * w;
        p.vigSmoothness = Clamp01(e->GetFloat("smoothness", 0.4f));
        p.vigColor = e->GetColor("color", Color::black());
      } else if (e->type == "Bloom") {
        p.bloom = true;
        p.bloomIntensity = std::max(e->GetFloat("intensity", 1), 0.0f) * w;
        p.bloomThreshold = std::max(e->GetFloat("threshold", 1), 0.05f);
      } else if (e->type == "Tonemapping") {
        p.tonemap = w;
      }
    }
  }
  // Fades grading toward neutral: contrast 50 is stored as 0.5, and a weight of 0.5 makes it 0.25.
  // Without any grading the weight is 0, which gives zeros and a white filter.
  p.exposure *= gradeWeight;
  p.contrast *= gradeWeight;
  p.saturation *= gradeWeight;
  p.temperature *= gradeWeight;
  p.filter = Color::Lerp(Color::white(), p.filter, gradeWeight);
  return p;
}

void PostProcessing::PostProcess(const PostSettings& p, const platform::QualityLevel& quality,
                                 int width, int height) {
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  gl::BindVertexArray(emptyVao_);
  // The tests short-circuit, so the bloom targets are not created until bloom is wanted. A 1920 x
  // 1080 scene gives 480 x 270; if either target is refused, the frame goes on without bloom.
  bool bloom = p.bloom && p.bloomIntensity > 0 &&
               bloomA_.Ensure(std::max(scene_.width() / 4, 1), std::max(scene_.height() / 4, 1), 0,
                              false, GL_RGBA16F) &&
               bloomB_.Ensure(bloomA_.width(), bloomA_.height(), 0, false, GL_RGBA16F);
  if (bloom) {
    bloomA_.BindDraw();
    brightProg_.Use();
    brightProg_.Set("uScene", 0);
    brightProg_.Set("uTexel", Vector2(1.0f / static_cast<float>(scene_.width()),
                                      1.0f / static_cast<float>(scene_.height())));
    brightProg_.Set("uThreshold", p.bloomThreshold);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, scene_.texture());
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    blurProg_.Use();
    blurProg_.Set("uSrc", 0);
    // Each pass blurs sideways from A into B, then vertically from B back into A, because a
    // texture must not be read while it is being drawn into. The result always ends in bloomA_.
    for (int pass = 0; pass < 2; ++pass) {
      bloomB_.BindDraw();
      gl::BindTexture(GL_TEXTURE_2D, bloomA_.texture());
      blurProg_.Set("uStep", Vector2(1.0f / static_cast<float>(bloomA_.width()), 0));
      gl::DrawArrays(GL_TRIANGLES, 0, 3);
      bloomA_.BindDraw();
      gl::BindTexture(GL_TEXTURE_2D, bloomB_.texture());
      blurProg_.Set("uStep", Vector2(0, 1.0f / static_cast<float>(bloomA_.height())));
      gl::DrawArrays(GL_TRIANGLES, 0, 3);
    }
  }
  // The bloom passes leave bloomA_ bound, and without samples Resolve changes no binding, so the
  // window is selected explicitly.
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(0, 0, width, height);
  const bool vignette = p.vignette && p.vigIntensity > 0;
  const bool edges = software_ && quality.antiAliasing > 1;
  // Bit values must follow the order of `names` in PostProgram. Bloom with the tone curve gives 1
  // + 4 = 5.
  const int effects = (bloom ? 1 : 0) | (p.grade ? 2 : 0) | (p.tonemap > 0 ? 4 : 0) |
                      (vignette ? 8 : 0) | (edges ? 16 : 0);
  Program* post = PostProgram(effects);
  if (!post) return;
  post->Use();
  post->Set("uScene", 0);
  post->Set("uBloomTex", 1);
  post->Set("uTexel", Vector2(1.0f / static_cast<float>(scene_.width()),
                              1.0f / static_cast<float>(scene_.height())));
  gl::ActiveTexture(GL_TEXTURE1);
  // Without bloom a white texture fills unit 1, so the sampler does not read whatever was bound
  // there before; uBloom is then 0.
  gl::BindTexture(GL_TEXTURE_2D, bloom ? bloomA_.texture() : textures_->white());
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, scene_.texture());
  post->Set("uBloom", bloom ? p.bloomIntensity : 0.0f);
  post->Set("uExposure", p.exposure);
  post->Set("uContrast", p.contrast);
  post->Set("uSaturation", p.saturation);
  post->Set("uTemperature", p.temperature);
  post->SetRgb("uFilter", p.filter);
  // Fixed at 1 because ReadPost has already multiplied the weight into the grading values; passing
  // it again would apply it twice.
  post->Set("uGradeWeight", 1.0f);
  post->Set("uTonemap", p.tonemap);
  post->Set("uVignette", vignette ? p.vigIntensity : 0.0f);
  post->Set("uVignetteSmooth", p.vigSmoothness);
  post->SetRgb("uVignetteColor", p.vigColor);
  post->Set("uAspect", static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
  // The picture is shaded while the interface over it is laid out.
  StartRasterising(software_);
}

}  // namespace mm::desktop
