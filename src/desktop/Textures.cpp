/*
 * Turns names into GL textures. Init draws the built-in shapes, Get loads other names on first
 * request and Release frees the lot. A failed load is cached as 0, so a missing file is tried once
 * and not on each request. Init has to run first, because it makes the white texture that Get
 * falls back to.
 */
#include "desktop/Textures.h"

#include <cmath>
#include <vector>

#include "desktop/GlUtil.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace mm::desktop {

namespace {

// An antialiased disc (or ring when `inner` > 0) on transparent, radius 1 = the edge.
std::vector<unsigned char> Disc(int size, float inner) {
  // Colour stays white throughout and only alpha is written below, so filtering at the rim blends
  // in no dark colour.
  std::vector<unsigned char> px(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      float edge = 1.5f / size;
      // One pixel is 2 / size wide in these units, so the ramp of 1.5 / size covers three quarters
      // of a pixel.
      float a = std::clamp((1 - r) / edge, 0.0f, 1.0f);
      if (inner > 0) a *= std::clamp((r - inner) / edge, 0.0f, 1.0f);
      px[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<unsigned char>(a * 255);
    }
  return px;
}

std::vector<unsigned char> SoftDot(int size) {
  std::vector<unsigned char> px(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp(1 - r, 0.0f, 1.0f);
      px[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<unsigned char>(a * a * 255);
    }
  return px;
}

// A slash inside the name is allowed: "cars/red" passes, "../red" does not. The cast keeps UTF-8
// bytes, negative as signed char, from counting as control characters.
bool SafeName(const std::string& n) {
  if (n.empty() || n[0] == '/' || n.find("..") != std::string::npos) return false;
  for (char c : n)
    if (c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

}  // namespace

void Textures::Init() {
  unsigned char w[4] = {255, 255, 255, 255};
  white_ = MakeTexture(1, 1, w, false, true);
  byName_["white"] = white_;
  auto disc = Disc(128, 0);
  byName_["circle"] = MakeTexture(128, 128, disc.data(), true, false);
  auto ring = Disc(128, 0.78f);
  byName_["ring"] = MakeTexture(128, 128, ring.data(), true, false);
  auto dot = SoftDot(64);
  byName_["softdot"] = MakeTexture(64, 64, dot.data(), true, false);
}

void Textures::Release() {
  if (!gl::DeleteTextures) return;
  // White is also in the map, so it is skipped here and deleted once below.
  for (auto& [name, t] : byName_)
    if (t && t != white_) gl::DeleteTextures(1, &t);
  if (white_) gl::DeleteTextures(1, &white_);
  byName_.clear();
  white_ = 0;
}

GLuint Textures::Get(const std::string& name, bool* found) {
  if (name.empty()) {
    if (found) *found = false;
    return white_;
  }
  auto it = byName_.find(name);
  GLuint t = it != byName_.end() ? it->second : (byName_[name] = Load(name));
  if (found) *found = t != 0;
  return t ? t : white_;
}

GLuint Textures::Load(const std::string& name) {
  if (assetDir_.empty() || !SafeName(name)) return 0;
  std::string path = assetDir_ + "/textures/" + name + ".png";
  int w = 0, h = 0, n = 0;
  // PNG rows start at the top, GL's v at the bottom.
  stbi_set_flip_vertically_on_load(1);
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) return 0;
  GLuint t = MakeTexture(w, h, px, true, true);
  stbi_image_free(px);
  return t;
}

}  // namespace mm::desktop
