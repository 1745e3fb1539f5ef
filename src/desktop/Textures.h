#pragma once
// Textures by the names materials and UI images use. A few shapes are built in ("white",
// "circle", "ring", "softdot"); any other name loads <assetDir>/textures/<name>.png once.
// Unknown names fall back to white, so a missing picture shows as its plain colour.
#include <string>
#include <unordered_map>

#include "desktop/GlLoader.h"

namespace mm::desktop {

class Textures {
 public:
  Textures() = default;
  Textures(const Textures&) = delete;
  Textures& operator=(const Textures&) = delete;
  ~Textures() { Release(); }

  void SetAssetDir(std::string dir) { assetDir_ = std::move(dir); }
  void Init();
  void Release();

  GLuint white() const { return white_; }
  // The texture for a name; `found` tells whether it is a real picture (not the fallback).
  GLuint Get(const std::string& name, bool* found = nullptr);

 private:
  GLuint Load(const std::string& name);
  std::string assetDir_;
  GLuint white_ = 0;
  std::unordered_map<std::string, GLuint> byName_;
};

}  // namespace mm::desktop
