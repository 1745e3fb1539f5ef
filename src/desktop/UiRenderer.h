#pragma once
// Draws the UI service's draw list over the 3-D picture: plain and textured panels, fill
// gauges (horizontal, vertical and radial), pictures (a camera's render texture among
// them) and text labels in DejaVu Sans, all in screen pixels with the origin at the
// bottom-left. Buttons, sliders, toggles, sticks and pads are drawn through the graphics
// they are made of, tinted by their state (the draw list carries the tint). An element
// turned about z (a dial's needle) is drawn turned about its pivot, with its parents' turns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Engine.h"
#include "desktop/Font.h"
#include "desktop/GlUtil.h"
#include "desktop/Textures.h"
#include "platform/Ui.h"

namespace mm::desktop {

class SceneRenderer;

class UiRenderer {
 public:
  static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFontPath =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  bool Init(Textures& textures, std::string& error);
  void Shutdown();

  // Draws every item of the UI service's draw list into the bound framebuffer.
  void Draw(Engine& engine, const SceneRenderer& scene, int width, int height);

  // Drawing by hand (the developer overlay). Begin before, End after.
  void Begin(int width, int height);
  void Rect(const platform::UiRect& r, Color c);
  void Text(std::string_view text, const platform::UiRect& r, float pixelSize, Color c,
            platform::TextAnchor align, bool bold = false);
  void End();

  // Width of one line of text in pixels.
  float MeasureLine(std::string_view text, float pixelSize, bool bold = false);

 private:
  // `mode`: 0 plain colour, 1 times the image texture, 2 the font atlas's coverage.
  struct V {
    float x, y, u, v, r, g, b, a, mode;
  };
  // A run of vertices drawn with one image texture and one font atlas bound; End() uploads
  // them all at once and draws each run in order. Plain colour fits in any run, so a panel,
  // its label and the next panel go in one draw.
  struct Batch {
    GLuint image, atlas;
    GLsizei first, count;
  };
  // What the next vertices are drawn with: `texture` as an image, or as a font atlas.
  void Use(GLuint texture, bool font);
  void Push(float x, float y, float u, float v, Color c);
  void CloseBatch();
  void DrawImage(const platform::Image& img, const platform::UiRect& r, Color c);
  void RadialFill(const platform::UiRect& r, Color c, float amount, int origin, bool clockwise);
  void TexturedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                    Color c);
  // Rotations of the element and its parents (a dial's needle turns about its pivot).
  void CollectRotations(const GameObject& element);

  struct Rotation {
    float px, py;  // pivot, screen pixels
    float cos, sin;
  };
  std::vector<Rotation> rotations_;  // applied to every vertex pushed, element's own first

  Textures* textures_ = nullptr;
  Font font_, bold_;
  Program prog_;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<V> verts_;
  std::vector<Batch> batches_;
  size_t batchStart_ = 0;         // the open run's first vertex
  GLuint image_ = 0, atlas_ = 0;  // the open run's textures (0: none yet)
  float mode_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace mm::desktop
