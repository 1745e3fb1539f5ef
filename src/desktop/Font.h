#pragma once
// A TrueType font baked into glyph atlases on demand, one atlas per whole pixel size.
// Covers ASCII, Latin-1, Cyrillic and common punctuation; other characters draw as '?'.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/GlLoader.h"

namespace mm::desktop {

// A glyph's rectangle with the pen's baseline at y = 0 and y growing DOWN, and its texture
// coordinates in the atlas.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float s0, t0, s1, t1;
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Load(const std::string& path, std::string& error);
  void Release();
  bool loaded() const;

  float Ascent(float px);
  float LineHeight(float px);
  float Advance(std::uint32_t codepoint, float px);
  // The quad of a glyph with the pen at (x, baseline); moves x on. False for a blank.
  bool Quad(std::uint32_t codepoint, float px, float& x, float baseline, GlyphQuad& q,
            GLuint& texture);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<std::uint32_t> DecodeUtf8(std::string_view s);

}  // namespace mm::desktop
