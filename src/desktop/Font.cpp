/*
 * Turns characters into textured rectangles. Load keeps the whole font file in memory; Quad then
 * asks for the atlas of the rounded pixel size, which is baked and uploaded on first use, and
 * scales the glyph to the exact size while moving the pen. Advance goes through the same path, so
 * measuring text can bake an atlas too and needs a current OpenGL context. DecodeUtf8 supplies the
 * code points that both take.
 */
#include "desktop/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace mm::desktop {

namespace {

// A run of consecutive code points; a glyph's index within it is its code point minus first.
struct Range {
  int first;
  int count;
};
// ASCII, Latin-1, Cyrillic, general punctuation (dashes, quotes, bullet, ellipsis).
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x400, 0x60}, {0x2010, 0x17}};

// chars runs parallel to kRanges, one record per code point. A texture of 0 marks a size whose
// baking failed.
struct Atlas {
  GLuint texture = 0;
  int width = 0, height = 0;
  std::vector<stbtt_packedchar> chars[std::size(kRanges)];
};

}  // namespace

// info points into data, so data must stay unchanged for as long as the font is used.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float ascent = 0, descent = 0, lineGap = 0;  // font units
  std::map<int, Atlas> atlases;

  // 17.6 bakes at 18. A request for 300 bakes at 160, and Quad enlarges the result.
  int PixelSize(float px) const { return std::clamp(static_cast<int>(std::lround(px)), 4, 160); }

  // The entry is added before baking, so a failed size is remembered and not tried again on every
  // glyph. Map entries do not move, so a returned pointer holds until Release.
  const Atlas* Get(int size) {
    auto it = atlases.find(size);
    if (it != atlases.end()) return it->second.texture ? &it->second : nullptr;
    Atlas& a = atlases[size];
    int glyphs = 0;
    for (const Range& r : kRanges) glyphs += r.count;
    const int oversample = size < 32 ? 2 : 1;
    // A guess at the space needed, with margins. For size 20 the 310 glyphs give 310 * 32 * 22 *
    // 1.4 = 305536, more than 512 * 512, so side becomes 1024.
    double area = glyphs * (size * 0.75 * oversample + 2) * (size + 2) * 1.4;
    int side = 256;
    while (static_cast<double>(side) * side < area && side < 4096) side *= 2;
    for (int attempt = 0; attempt < 3; ++attempt) {
      int w = side, h = side;
      std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
      stbtt_pack_context ctx;
      // One pixel of padding keeps linear filtering from picking up a neighbouring glyph.
      if (!stbtt_PackBegin(&ctx, pixels.data(), w, h, 0, 1, nullptr)) return nullptr;
      stbtt_PackSetOversampling(&ctx, static_cast<unsigned>(oversample), 1);
      bool ok = true;
      for (size_t r = 0; r < std::size(kRanges); ++r) {
        a.chars[r].assign(static_cast<size_t>(kRanges[r].count), stbtt_packedchar{});
        if (!stbtt_PackFontRange(&ctx, data.data(), 0, static_cast<float>(size), kRanges[r].first,
                                 kRanges[r].count, a.chars[r].data()))
          ok = false;
      }
      stbtt_PackEnd(&ctx);
      // If some glyphs did not fit, packing starts over with a doubled side; at 4096 the atlas is
      // used with those that did.
      if (!ok && side < 4096) {
        side *= 2;
        continue;
      }
      a.width = w;
      a.height = h;
      gl::GenTextures(1, &a.texture);
      gl::BindTexture(GL_TEXTURE_2D, a.texture);
      // Rows of single bytes have no padding. The upload leaves this atlas bound to the active
      // texture unit.
      gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      return &a;
    }
    return nullptr;
  }

  static bool Find(std::uint32_t cp, size_t& range, int& index) {
    for (size_t r = 0; r < std::size(kRanges); ++r) {
      // Signed arithmetic makes a code point below the range negative. U+0410 gives 0x410 - 0x400
      // = 16 in the third range.
      long off = static_cast<long>(cp) - kRanges[r].first;
      if (off >= 0 && off < kRanges[r].count) {
        range = r;
        index = static_cast<int>(off);
        return true;
      }
    }
    return false;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() {
  Release();
}

bool Font::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open font " + path;
    return false;
  }
  impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Offset 0 picks the first font when the file is a collection. Clearing data on failure makes
  // loaded() false.
  if (impl_->data.empty() || !stbtt_InitFont(&impl_->info, impl_->data.data(),
                                             stbtt_GetFontOffsetForIndex(impl_->data.data(), 0))) {
    impl_->data.clear();
    error = "not a TrueType font: " + path;
    return false;
  }
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
  impl_->ascent = static_cast<float>(a);
  impl_->descent = static_cast<float>(d);
  impl_->lineGap = static_cast<float>(g);
  return true;
}

// Needs the context that made the textures to be current. The font data stays, so later use bakes
// again. The pointer test covers a program that never loaded OpenGL.
void Font::Release() {
  if (!impl_) return;
  if (gl::DeleteTextures)
    for (auto& [size, a] : impl_->atlases)
      if (a.texture) gl::DeleteTextures(1, &a.texture);
  impl_->atlases.clear();
}

bool Font::loaded() const {
  return !impl_->data.empty();
}

float Font::Ascent(float px) {
  if (!loaded()) return px * 0.8f;
  return impl_->ascent * stbtt_ScaleForPixelHeight(&impl_->info, px);
}

float Font::LineHeight(float px) {
  if (!loaded()) return px * 1.2f;
  // descent is negative below the baseline, so subtracting it adds height: 1900, -500 and a gap of
  // 100 make 2500 units, which at 24 px (scale 24 / 2400) is 25 px.
  return (impl_->ascent - impl_->descent + impl_->lineGap) *
         stbtt_ScaleForPixelHeight(&impl_->info, px);
}

float Font::Advance(std::uint32_t cp, float px) {
  float x = 0;
  GlyphQuad q;
  GLuint t;
  Quad(cp, px, x, 0, q, t);
  return x;
}

bool Font::Quad(std::uint32_t cp, float px, float& x, float baseline, GlyphQuad& q,
                GLuint& texture) {
  if (!loaded()) {
    x += px * 0.5f;
    return false;
  }
  int size = impl_->PixelSize(px);
  const Atlas* a = impl_->Get(size);
  size_t range = 0;
  int index = 0;
  // '?' lies in the first range, so the fallback is always found.
  if (!Impl::Find(cp, range, index) && !Impl::Find('?', range, index)) return false;
  if (!a) {
    x += px * 0.5f;
    return false;
  }
  // The atlas is baked at a whole pixel size; scale to the exact one asked for.
  float k = px / static_cast<float>(size);
  // The glyph is laid out from pen 0 in atlas pixels, without snapping to whole ones, then scaled
  // by k and moved to x and baseline.
  float bx = 0, by = 0;
  stbtt_aligned_quad aq;
  stbtt_GetPackedQuad(a->chars[range].data(), a->width, a->height, index, &bx, &by, &aq, 0);
  q = {
      x + aq.x0 * k, baseline + aq.y0 * k, x + aq.x1 * k, baseline + aq.y1 * k, aq.s0, aq.t0, aq.s1,
      aq.t1};
  x += bx * k;
  texture = a->texture;
  // The pen has moved by now, so a caller can skip drawing a blank and still keep its spacing.
  return cp != ' ' && aq.x1 > aq.x0;
}

std::vector<std::uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<std::uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length; 0 means a stray continuation byte or an invalid lead.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips one byte only, so a valid character right after the broken one is still decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

}  // namespace mm::desktop
