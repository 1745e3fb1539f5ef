#pragma once
// Small OpenGL helpers: shader programs with cached uniform locations, and colour+depth
// render targets with optional multisampling.
#include <string>
#include <unordered_map>

#include "core/Math.h"
#include "desktop/GlLoader.h"

namespace mm::desktop {

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() { Release(); }

  // Compiles and links; false with the compiler's message. `defines` ("#define X 1" lines)
  // go in front of both sources, for variants of one shader.
  bool Build(const char* name, const char* vertexSrc, const char* fragmentSrc, std::string& error,
             const std::string& defines = {});
  void Release();
  void Use() const { gl::UseProgram(id_); }
  GLuint id() const { return id_; }

  GLint Loc(const char* name);
  void Set(const char* name, int v) { gl::Uniform1i(Loc(name), v); }
  void Set(const char* name, float v) { gl::Uniform1f(Loc(name), v); }
  void Set(const char* name, Vector2 v) { gl::Uniform2f(Loc(name), v.x, v.y); }
  void Set(const char* name, Vector3 v) { gl::Uniform3f(Loc(name), v.x, v.y, v.z); }
  void Set(const char* name, Color c) { gl::Uniform4f(Loc(name), c.r, c.g, c.b, c.a); }
  void SetRgb(const char* name, Color c) { gl::Uniform3f(Loc(name), c.r, c.g, c.b); }
  void Set(const char* name, const Matrix4& m) {
    gl::UniformMatrix4fv(Loc(name), 1, GL_FALSE, m.m);
  }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

// An off-screen picture: a colour texture (and a depth buffer), drawn into directly or
// through multisampled buffers that Resolve() copies into the texture.
class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget() { Release(); }

  // (Re)creates the buffers when the size, sample count or format changed. False when the
  // driver refuses the combination (the caller may retry without samples).
  bool Ensure(int width, int height, int samples, bool depth, GLenum colorFormat = GL_RGBA8);
  void Release();
  // Binds the buffer to draw into and sets the viewport.
  void BindDraw() const;
  // Copies the multisampled picture into the texture (nothing to do without samples).
  void Resolve() const;

  GLuint texture() const { return tex_; }
  GLuint framebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }
  bool valid() const { return fbo_ != 0; }

 private:
  int width_ = 0, height_ = 0, samples_ = 0;
  bool depth_ = false;
  GLenum format_ = 0;
  GLuint fbo_ = 0, tex_ = 0, depthRb_ = 0;
  GLuint msFbo_ = 0, msColorRb_ = 0, msDepthRb_ = 0;
};

// True on a software rasteriser (llvmpipe and kin), read from the current context. It pays
// for what a graphics card does for free: multisampling, every triangle given, and waiting.
bool SoftwareRenderer();

// Hands what has been drawn so far to a software rasteriser's threads, so they shade it while
// the rest of the frame is still being sent (they otherwise wait for the whole frame).
// Nothing on a graphics card.
void StartRasterising(bool software);

// A texture from RGBA8 pixels (bottom row first); mipmapped and repeating when asked.
GLuint MakeTexture(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat);

}  // namespace mm::desktop
