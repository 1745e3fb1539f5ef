/*
 * Paints the UI layer over the default framebuffer as one list of triangles. Draw walks the Ui
 * service's items between Begin and End; for each it collects the rotations, picks a texture
 * through Use and adds vertices through Push, which does the turning. Nothing is drawn until End
 * uploads the list once and issues it batch by batch, so later items cover earlier ones. Mode,
 * texture slots and rotations are shared state: Use has to come before the vertices it is meant
 * for. Init has to succeed before the first Begin.
 */
#include "desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "desktop/SceneRenderer.h"
#include "engine/services/ui/UiLayout.h"

namespace mm::desktop {

namespace {

// Positions are pixels with the origin at the bottom left: (0, 0) becomes (-1, -1) and uScreen
// becomes (1, 1).
constexpr const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = aMode;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The mode travels with the vertices, so plain, textured and text quads can share one draw call.
// It is 0, 1 or 2 and the same at the corners of a triangle; the limits 0.5 and 1.5 tolerate
// interpolation error.
constexpr const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
out vec4 oColor;
uniform sampler2D uTex;
uniform sampler2D uFont;
void main() {
  if (vMode > 1.5)
    oColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).r);
  else if (vMode > 0.5)
    oColor = vColor * texture(uTex, vUv);
  else
    oColor = vColor;
}
)";

// The end is exclusive, and the newline or space at which a line breaks belongs to neither line.
struct Line {
  size_t begin, end;  // code point range
  float width;
};

}  // namespace

bool UiRenderer::Init(Textures& textures, std::string& error) {
  textures_ = &textures;
  if (!prog_.Build("ui", kVs, kFs, error)) return false;
  if (!font_.Load(kFontPath, error)) return false;
  // A missing bold font is no failure: Text and MeasureLine then use the regular one.
  std::string ignored;
  if (!bold_.Load(kBoldFontPath, ignored)) bold_.Release();
  gl::GenVertexArrays(1, &vao_);
  gl::GenBuffers(1, &vbo_);
  gl::BindVertexArray(vao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The offsets below follow the order in which Push fills V: position at 0, UV at 8, colour at
  // 16, mode at 32. A new field in V has to be added here too.
  const GLsizei stride = sizeof(V);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
  gl::BindVertexArray(0);
  return true;
}

void UiRenderer::Shutdown() {
  font_.Release();
  bold_.Release();
  prog_.Release();
  if (gl::DeleteBuffers) {
    if (vbo_) gl::DeleteBuffers(1, &vbo_);
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
  }
  vao_ = vbo_ = 0;
}

void UiRenderer::Begin(int width, int height) {
  // At least 1, as the vertex shader divides by this size.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(0, 0, width_, height_);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // Alpha has its own factors so the target stays opaque: source 0.5 over 1 gives 0.5 + 0.5 = 1,
  // where the colour factors would give 0.75.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  prog_.Use();
  prog_.Set("uScreen", Vector2(static_cast<float>(width_), static_cast<float>(height_)));
  prog_.Set("uTex", 0);
  prog_.Set("uFont", 1);
  image_ = atlas_ = 0;
  mode_ = 0;
  verts_.clear();
  batches_.clear();
  batchStart_ = 0;
  rotations_.clear();
}

void UiRenderer::End() {
  CloseBatch();
  if (!batches_.empty()) {
    // One upload for the whole layer: a buffer refilled per run costs a software rasteriser
    // a fresh copy each time.
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(V)),
                   verts_.data(), GL_STREAM_DRAW);
    for (const Batch& b : batches_) {
      gl::ActiveTexture(GL_TEXTURE1);
      gl::BindTexture(GL_TEXTURE_2D, b.atlas ? b.atlas : textures_->white());
      gl::ActiveTexture(GL_TEXTURE0);
      gl::BindTexture(GL_TEXTURE_2D, b.image ? b.image : textures_->white());
      gl::DrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    gl::BindVertexArray(0);
  }
  verts_.clear();
  batches_.clear();
  batchStart_ = 0;
  gl::Disable(GL_BLEND);
}

// Images and glyphs have separate slots, so image A, text and image A again stay in one batch,
// while image B after A starts a new one. Plain colour only sets the mode and leaves both slots as
// they are, which is why it doesn't split a batch.
void UiRenderer::Use(GLuint texture, bool font) {
  if (!texture || (!font && texture == textures_->white())) {
    mode_ = 0;
    return;
  }
  mode_ = font ? 2.0f : 1.0f;
  GLuint& slot = font ? atlas_ : image_;
  if (slot == texture) return;
  // The open run already draws another texture in this slot: start a new one.
  if (slot) CloseBatch();
  slot = texture;
}

// Records the slots as they are now, so it has to run before a slot changes. An empty run adds no
// batch.
void UiRenderer::CloseBatch() {
  if (verts_.size() > batchStart_)
    batches_.push_back({image_, atlas_, static_cast<GLsizei>(batchStart_),
                        static_cast<GLsizei>(verts_.size() - batchStart_)});
  batchStart_ = verts_.size();
}

void UiRenderer::Push(float x, float y, float u, float v, Color c) {
  // The list runs from the element outwards. Pivots are given in unturned layout coordinates, so
  // the inner turn has to come first and the parents' turns then carry the result along; the
  // reverse order would turn about the wrong points.
  for (const Rotation& r : rotations_) {
    float dx = x - r.px, dy = y - r.py;
    x = r.px + dx * r.cos - dy * r.sin;
    y = r.py + dx * r.sin + dy * r.cos;
  }
  verts_.push_back({x, y, u, v, c.r, c.g, c.b, c.a, mode_});
}

void UiRenderer::CollectRotations(const GameObject& element) {
  rotations_.clear();
  for (const GameObject* o = &element; o; o = o->parentObject()) {
    if (IsRootCanvas(*o)) break;  // the screen itself
    Quaternion q = o->transform().localRotation();
    if (q == Quaternion::identity()) continue;
    // The turn in the screen plane: where the element's +x axis points. Positive turns
    // counter-clockwise, as the screen's y is up.
    Vector3 x = q * Vector3::right();
    float angle = std::atan2(x.y, x.x);
    if (std::fabs(angle) < 1e-6f) continue;
    const auto* rt = o->GetComponent<platform::RectTransform>();
    if (!rt) continue;
    platform::UiRect r = rt->rect();
    // The pivot is a fraction of the rectangle: x 100, width 200 and pivot 0.5 put it at 200.
    rotations_.push_back({r.x + rt->pivot.x * r.width, r.y + rt->pivot.y * r.height,
                          std::cos(angle), std::sin(angle)});
  }
}

void UiRenderer::TexturedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                              float v1, Color c) {
  // Two triangles that share the diagonal from (x0, y0) to (x1, y1); y0 is the lower edge and goes
  // with v0.
  Push(x0, y0, u0, v0, c);
  Push(x1, y0, u1, v0, c);
  Push(x1, y1, u1, v1, c);
  Push(x0, y0, u0, v0, c);
  Push(x1, y1, u1, v1, c);
  Push(x0, y1, u0, v1, c);
}

void UiRenderer::Rect(const platform::UiRect& r, Color c) {
  Use(textures_->white(), false);
  TexturedQuad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c);
}

void UiRenderer::RadialFill(const platform::UiRect& r, Color c, float amount, int origin,
                            bool clockwise) {
  if (amount <= 0) return;
  // Angles in degrees, counter-clockwise from +x, y up; the fill starts at the origin side.
  static const float kStart[4] = {-90, 0, 90, 180};
  float start = kStart[std::clamp(origin, 0, 3)];
  // Clockwise turns are negative. A quarter from the top, origin 2, runs from 90 to 0 degrees and
  // crosses the corner at 45, which gives two triangles.
  float sweep = 360 * std::min(amount, 1.0f) * (clockwise ? -1 : 1);
  // Corner directions lie at odd multiples of 45 degrees; the edge between two samples is
  // straight, so sampling at every corner crossed is exact.
  std::vector<float> angles{start};
  float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
  std::vector<float> corners;
  // Starts at the first corner at or above lo. Corners equal to either end are left out, since
  // they would only add triangles without area.
  for (float a = std::ceil((lo - 45) / 90) * 90 + 45; a < hi; a += 90)
    if (a > lo) corners.push_back(a);
  if (!clockwise) {
    angles.insert(angles.end(), corners.begin(), corners.end());
  } else {
    // Reversed, because the corners were collected upwards while a clockwise fill runs downwards.
    angles.insert(angles.end(), corners.rbegin(), corners.rend());
  }
  angles.push_back(start + sweep);
  auto edge = [&](float deg, float& px, float& py) {
    float a = deg * kDeg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    // Stretches the unit direction until it meets the square: at 45 degrees both parts are 0.707,
    // k is 1.414 and the point is (1, 1). The larger part is never below about 0.707, so the
    // division is sound.
    float k = 1 / std::max(std::fabs(dx), std::fabs(dy));
    px = dx * k;  // -1..1 on the square's boundary
    py = dy * k;
  };
  float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    float ax, ay, bx, by;
    edge(angles[i], ax, ay);
    edge(angles[i + 1], bx, by);
    Push(cx, cy, 0.5f, 0.5f, c);
    Push(cx + ax * r.width * 0.5f, cy + ay * r.height * 0.5f, 0.5f + ax * 0.5f, 0.5f + ay * 0.5f,
         c);
    Push(cx + bx * r.width * 0.5f, cy + by * r.height * 0.5f, 0.5f + bx * 0.5f, 0.5f + by * 0.5f,
         c);
  }
}

void UiRenderer::DrawImage(const platform::Image& img, const platform::UiRect& rect, Color c) {
  Use(textures_->Get(img.sprite), false);
  platform::UiRect r = rect;
  if (img.preserveAspect && !img.sprite.empty()) {
    // Built-in sprites are square.
    float s = std::min(r.width, r.height);
    r = {r.x + (r.width - s) * 0.5f, r.y + (r.height - s) * 0.5f, s, s};
  }
  if (img.type != platform::Image::Type::Filled) {
    TexturedQuad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c);
    return;
  }
  // The quad and its UVs are cut by the same share, so the picture is uncovered and not squeezed.
  // At 0.25 and width 200, a fill from the left draws 50 pixels with u from 0 to 0.25; origin 1
  // draws the last 50 with u from 0.75 to 1.
  float f = Clamp01(img.fillAmount);
  switch (img.fillMethod) {
    case platform::Image::FillMethod::Horizontal:
      if (img.fillOrigin == 1)
        TexturedQuad(r.x + r.width * (1 - f), r.y, r.x + r.width, r.y + r.height, 1 - f, 0, 1, 1,
                     c);
      else
        TexturedQuad(r.x, r.y, r.x + r.width * f, r.y + r.height, 0, 0, f, 1, c);
      break;
    case platform::Image::FillMethod::Vertical:
      if (img.fillOrigin == 1)
        TexturedQuad(r.x, r.y + r.height * (1 - f), r.x + r.width, r.y + r.height, 0, 1 - f, 1, 1,
                     c);
      else
        TexturedQuad(r.x, r.y, r.x + r.width, r.y + r.height * f, 0, 0, 1, f, c);
      break;
    case platform::Image::FillMethod::Radial360:
      RadialFill(r, c, f, img.fillOrigin, img.fillClockwise);
      break;
  }
}

float UiRenderer::MeasureLine(std::string_view text, float px, bool bold) {
  // The same choice of font as in Text, so that measured and drawn widths agree.
  Font& f = bold && bold_.loaded() ? bold_ : font_;
  float w = 0;
  for (std::uint32_t cp : DecodeUtf8(text)) w += f.Advance(cp, px);
  return w;
}

void UiRenderer::Text(std::string_view text, const platform::UiRect& r, float px, Color c,
                      platform::TextAnchor align, bool bold) {
  if (text.empty() || px < 1 || c.a <= 0) return;
  Font& f = bold && bold_.loaded() ? bold_ : font_;
  std::vector<std::uint32_t> cps = DecodeUtf8(text);
  std::vector<float> adv(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) adv[i] = cps[i] == '\n' ? 0 : f.Advance(cps[i], px);

  // Lines: at every newline, and wrapped at spaces to the element's width.
  std::vector<Line> lines;
  size_t begin = 0;
  // The <= gives a trailing newline its own empty line: "A" and a newline make two lines, which
  // counts for vertical alignment.
  while (begin <= cps.size()) {
    float w = 0;
    size_t i = begin, lastSpace = std::string::npos;
    float widthAtSpace = 0;
    bool wrapped = false;
    while (i < cps.size() && cps[i] != '\n') {
      if (cps[i] == ' ') {
        lastSpace = i;
        widthAtSpace = w;
      }
      // Half a pixel of slack keeps text that just fits on one line. The test i > begin lets each
      // line take at least one character, without which a box narrower than a glyph would loop
      // forever.
      if (w + adv[i] > r.width + 0.5f && i > begin) {
        // Breaks at the last space and drops it. With 10 pixels per character and a width of 50,
        // "abc defg" overflows at the e; the line becomes "abc", 30 wide, and the next starts at
        // the d.
        if (lastSpace != std::string::npos && lastSpace > begin) {
          lines.push_back({begin, lastSpace, widthAtSpace});
          begin = lastSpace + 1;
        } else {
          // A word longer than the line has no space to break at and is cut before the character
          // that overflows.
          lines.push_back({begin, i, w});
          begin = i;
        }
        wrapped = true;
        break;
      }
      w += adv[i];
      ++i;
    }
    if (wrapped) continue;
    lines.push_back({begin, i, w});
    begin = i + 1;
    if (i >= cps.size()) break;
  }

  const float lineH = f.LineHeight(px);
  const float ascent = f.Ascent(px);
  const float total = lineH * static_cast<float>(lines.size());
  const int a = static_cast<int>(align);
  const int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float top = r.y + r.height;          // y up
  // Centres the block of lines: height 100 and total 40 put its top 70 above the lower edge, so it
  // covers 30 to 70.
  if (row == 1) top = r.y + (r.height + total) * 0.5f;
  if (row == 2) top = r.y + total;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float x = r.x;
    if (col == 1) x = r.x + (r.width - l.width) * 0.5f;
    if (col == 2) x = r.x + r.width - l.width;
    // Whole pixels for the line's start and the baseline keep glyph bitmaps from being smeared by
    // filtering.
    x = std::round(x);
    float baseline = std::round(top - static_cast<float>(li) * lineH - ascent);
    for (size_t i = l.begin; i < l.end; ++i) {
      GlyphQuad q;
      GLuint tex = 0;
      // The font's quads grow downwards; the screen's y grows upwards.
      if (f.Quad(cps[i], px, x, 0, q, tex)) {
        Use(tex, true);
        // Flipping y swaps the edges: q.y1 becomes the lower one and takes t1 with it, otherwise
        // the glyphs would stand on their heads.
        TexturedQuad(q.x0, baseline - q.y1, q.x1, baseline - q.y0, q.s0, q.t1, q.s1, q.t0, c);
      }
    }
  }
}

void UiRenderer::Draw(Engine& engine, const SceneRenderer& scene, int width, int height) {
  auto* ui = engine.Get<platform::Ui>();
  if (!ui) return;
  std::vector<platform::UiDrawItem> items = ui->DrawList();
  if (items.empty()) return;
  Begin(width, height);
  for (const platform::UiDrawItem& it : items) {
    if (!it.graphic || it.color.a <= 0) continue;
    const platform::UiRect& r = it.rect;
    // Replaces the previous item's turns, and has to come before the drawing below because Push
    // applies them at once.
    CollectRotations(it.graphic->gameObject());
    if (auto* text = dynamic_cast<const platform::Text*>(it.graphic)) {
      // Font sizes are in canvas units and the rectangle in pixels, so size 20 at a scale of 1.5
      // is drawn at 30.
      float scale = it.canvas ? it.canvas->scaleFactor() : 1.0f;
      Text(text->text, r, static_cast<float>(text->fontSize) * scale, it.color, text->alignment,
           text->bold);
    } else if (auto* img = dynamic_cast<const platform::Image*>(it.graphic)) {
      DrawImage(*img, r, it.color);
    } else if (auto* raw = dynamic_cast<const platform::RawImage*>(it.graphic)) {
      // A camera's picture takes precedence over a texture file of the same name; the lookup gives
      // 0 when no camera has drawn one.
      GLuint tex = scene.TextureFor(raw->texture);
      if (!tex) tex = textures_->Get(raw->texture);
      Use(tex, false);
      const platform::UiRect& uv = raw->uvRect;
      TexturedQuad(r.x, r.y, r.x + r.width, r.y + r.height, uv.x, uv.y, uv.x + uv.width,
                   uv.y + uv.height, it.color);
    } else {
      Rect(r, it.color);
    }
  }
  rotations_.clear();
  End();
}

}  // namespace mm::desktop
