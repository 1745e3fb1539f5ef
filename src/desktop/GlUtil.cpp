/*
 * Builds shader programs and off-screen framebuffers, and owns their GL names. A program goes from
 * source text through compile and link to an id, and uniform locations are then looked up once by
 * name and remembered until the next build. A render target is sized by Ensure, drawn into after
 * BindDraw and, when multisampled, copied by Resolve into the texture that later passes sample.
 * All of it acts on the current GL context, and several calls leave their texture or framebuffer
 * bound.
 */
#include "desktop/GlUtil.h"

#include <vector>

namespace mm::desktop {

namespace {

// Passes GL three strings that it reads as one source, so the version line stays first, as GLSL
// requires, with the defines before the body. Returns 0 and fills `log` on failure; on success the
// caller owns the shader.
GLuint Compile(GLenum kind, const char* src, const std::string& defines, std::string& log) {
  GLuint s = gl::CreateShader(kind);
  const char* parts[] = {"#version 330 core\n", defines.c_str(), src};
  gl::ShaderSource(s, 3, parts, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[4096] = {};
    gl::GetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log = buf;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

bool Program::Build(const char* name, const char* vertexSrc, const char* fragmentSrc,
                    std::string& error, const std::string& defines) {
  // A rebuild must drop the cached locations too, because they belong to one linked program.
  Release();
  std::string log;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSrc, defines, log);
  if (!vs) {
    error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSrc, defines, log);
  if (!fs) {
    gl::DeleteShader(vs);
    error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  id_ = gl::CreateProgram();
  gl::AttachShader(id_, vs);
  gl::AttachShader(id_, fs);
  gl::LinkProgram(id_);
  // Deleting an attached shader just marks it; GL frees it once the program is deleted, so no
  // later cleanup is needed.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint ok = 0;
  gl::GetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[4096] = {};
    gl::GetProgramInfoLog(id_, sizeof buf, nullptr, buf);
    error = std::string(name) + " link: " + buf;
    // Puts id_ back to 0, so a failed link looks the same to callers as a program that was never
    // built.
    Release();
    return false;
  }
  return true;
}

void Program::Release() {
  // The destructor also comes through here, possibly when the GL entry points were never loaded,
  // hence the test of the function pointer.
  if (id_ && gl::DeleteProgram) gl::DeleteProgram(id_);
  id_ = 0;
  locations_.clear();
}

// A name the linker did not keep gives -1, which is cached like any other; glUniform calls ignore
// -1, so setting such a uniform does nothing.
GLint Program::Loc(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  GLint l = gl::GetUniformLocation(id_, name);
  locations_.emplace(name, l);
  return l;
}

bool RenderTarget::Ensure(int width, int height, int samples, bool depth, GLenum colorFormat) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // Normalised before the comparison below, so asking for 1 sample and then 0 does not rebuild the
  // buffers.
  if (samples < 2) samples = 0;
  if (fbo_ && width == width_ && height == height_ && samples == samples_ && depth == depth_ &&
      colorFormat == format_)
    return true;
  Release();
  width_ = width;
  height_ = height;
  samples_ = samples;
  depth_ = depth;
  format_ = colorFormat;

  GLenum pixelType = colorFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
  gl::GenTextures(1, &tex_);
  gl::BindTexture(GL_TEXTURE_2D, tex_);
  gl::TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colorFormat), width, height, 0, GL_RGBA,
                 pixelType, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::GenFramebuffers(1, &fbo_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
  // With samples, depth testing happens in the multisampled framebuffer, so the one holding the
  // texture needs no depth buffer.
  if (depth && !samples) {
    gl::GenRenderbuffers(1, &depthRb_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  }
  bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The multisampled framebuffer must use the texture's size and format, or the blit in Resolve
  // would be invalid.
  if (ok && samples) {
    gl::GenFramebuffers(1, &msFbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    gl::GenRenderbuffers(1, &msColorRb_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, msColorRb_);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, width, height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb_);
    if (depth) {
      gl::GenRenderbuffers(1, &msDepthRb_);
      gl::BindRenderbuffer(GL_RENDERBUFFER, msDepthRb_);
      gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                         height);
      gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepthRb_);
    }
    ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
  // A refused combination leaves fbo_ at 0, so valid() is false and the next Ensure, even with the
  // same arguments, tries again.
  if (!ok) Release();
  return ok;
}

void RenderTarget::Release() {
  if (!gl::DeleteFramebuffers) return;
  if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
  if (msFbo_) gl::DeleteFramebuffers(1, &msFbo_);
  if (tex_) gl::DeleteTextures(1, &tex_);
  GLuint rbs[] = {depthRb_, msColorRb_, msDepthRb_};
  for (GLuint rb : rbs)
    if (rb) gl::DeleteRenderbuffers(1, &rb);
  fbo_ = tex_ = depthRb_ = msFbo_ = msColorRb_ = msDepthRb_ = 0;
  width_ = height_ = samples_ = 0;
}

void RenderTarget::BindDraw() const {
  // Prefers the multisampled framebuffer; what is drawn there reaches texture() after Resolve.
  gl::BindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
  gl::Viewport(0, 0, width_, height_);
}

void RenderTarget::Resolve() const {
  if (!msFbo_) return;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  // Source and destination rectangles are identical because a multisampled blit cannot scale.
  // Depth is not copied.
  gl::BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool SoftwareRenderer() {
  const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  // A null renderer string becomes an empty one, which matches none of the names and counts as
  // hardware.
  const std::string renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string::npos ||
         renderer.find("softpipe") != std::string::npos ||
         renderer.find("SWR") != std::string::npos;
}

void StartRasterising(bool software) {
  // glFlush submits the queued commands without waiting for them to finish.
  if (software) gl::Flush();
}

GLuint MakeTexture(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat) {
  GLuint t = 0;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Has to follow the upload of level 0, from which the smaller levels are made; the mipmap filter
  // set above would leave the texture incomplete without them.
  if (mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
  return t;
}

}  // namespace mm::desktop
