#pragma once
// What runs after the scene is drawn: the screen camera's picture at the quality level's
// resolution and multisampling, then bloom, colour grading, tone curve, vignette and the
// edge filter on its way to the window.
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

#include "core/Engine.h"
#include "desktop/GlUtil.h"
#include "desktop/Textures.h"
#include "platform/Rendering.h"

namespace mm::desktop {

class PostProcessing {
 public:
  PostProcessing() = default;
  PostProcessing(const PostProcessing&) = delete;
  PostProcessing& operator=(const PostProcessing&) = delete;

  bool Init(Textures& textures, std::string& error);
  void Release();

  // Binds the picture the screen camera draws into, `width` x `height` scaled by the
  // quality level, and gives its size. False, with the default framebuffer bound, when no
  // such picture can be made.
  bool BeginScene(const platform::QualityLevel& quality, int width, int height, int& sceneWidth,
                  int& sceneHeight);
  // Draws that picture through the volumes' effects into the bound default framebuffer.
  void Finish(Engine& engine, const platform::QualityLevel& quality, int width, int height);

 private:
  struct PostSettings {
    bool grade = false, vignette = false, bloom = false;
    float exposure = 0, contrast = 0, saturation = 0, temperature = 0;
    Color filter = Color::white();
    float vigIntensity = 0, vigSmoothness = 0.4f;
    Color vigColor = Color::black();
    float bloomIntensity = 0, bloomThreshold = 1;
    float tonemap = 0;  // share of the tone curve, 0 = off
  };

  // The post pass with these effects in (bit 0 bloom, 1 grade, 2 tonemap, 3 vignette,
  // 4 edge filter).
  Program* PostProgram(int effects, std::string* error = nullptr);
  PostSettings ReadPost(Engine& engine) const;
  void PostProcess(const PostSettings& p, const platform::QualityLevel& quality, int width,
                   int height);

  Textures* textures_ = nullptr;
  std::map<int, std::unique_ptr<Program>> postProgs_;  // by variant key
  Program brightProg_, blurProg_;
  GLuint emptyVao_ = 0;
  // A software rasteriser: multisampling there costs as much as the rest of the frame, so
  // the edge filter of the post pass stands in for it.
  bool software_ = false;
  RenderTarget scene_, bloomA_, bloomB_;
};

}  // namespace mm::desktop
