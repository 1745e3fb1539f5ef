/*
 * Keeps one list of OpenGL functions and turns it into function pointers in mm::gl, which the rest
 * of the desktop code calls as if they were functions. GlLoader.cpp expands the same list to
 * define the pointers and to fill them in Load, so the three uses cannot drift apart.
 * DesktopApp::Init calls Load right after making its context current and before starting any
 * renderer. The pointers are global to the process, not held per context.
 */
#pragma once
// OpenGL 3.3 core entry points, loaded through SDL once a context is current. Only the
// functions the desktop build uses are listed; call them as gl::Clear(...) and so on.
#include <GL/glcorearb.h>

#include <string>

// X is a macro that receives a pointer type and a function name without its gl prefix.
// X(PFNGLCLEARPROC, Clear) becomes the declaration of gl::Clear here, its null definition in
// GlLoader.cpp, and a lookup of "glClear" in Load. Adding a function takes one line, but its type
// has to belong to its name: Load casts the address, so the compiler cannot notice a mismatch.
// Every line except the last needs its backslash, or the list ends there. Each entry is required,
// since one failed lookup makes Load return false and Init give up with NoDisplay.
#define MM_GL_FUNCTIONS(X)                                       \
  X(PFNGLCLEARPROC, Clear)                                       \
  X(PFNGLCLEARCOLORPROC, ClearColor)                             \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                             \
  X(PFNGLVIEWPORTPROC, Viewport)                                 \
  X(PFNGLSCISSORPROC, Scissor)                                   \
  X(PFNGLENABLEPROC, Enable)                                     \
  X(PFNGLDISABLEPROC, Disable)                                   \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                               \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)               \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
  X(PFNGLDEPTHMASKPROC, DepthMask)                               \
  X(PFNGLCOLORMASKPROC, ColorMask)                               \
  X(PFNGLCULLFACEPROC, CullFace)                                 \
  X(PFNGLFRONTFACEPROC, FrontFace)                               \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                       \
  X(PFNGLLINEWIDTHPROC, LineWidth)                               \
  X(PFNGLGETERRORPROC, GetError)                                 \
  X(PFNGLGETSTRINGPROC, GetString)                               \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                           \
  X(PFNGLREADPIXELSPROC, ReadPixels)                             \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                             \
  X(PFNGLDRAWBUFFERPROC, DrawBuffer)                             \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                             \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                         \
  X(PFNGLFINISHPROC, Finish)                                     \
  X(PFNGLFLUSHPROC, Flush)                                       \
  X(PFNGLGENTEXTURESPROC, GenTextures)                           \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                             \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                       \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
  X(PFNGLTEXPARAMETERFVPROC, TexParameterfv)                     \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                       \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                     \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
  X(PFNGLBUFFERDATAPROC, BufferData)                             \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                       \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
  X(PFNGLCREATESHADERPROC, CreateShader)                         \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
  X(PFNGLDELETESHADERPROC, DeleteShader)                         \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
  X(PFNGLATTACHSHADERPROC, AttachShader)                         \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)             \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                               \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                               \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                               \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                               \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                             \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                 \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                 \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                   \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)           \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)

namespace mm::gl {

// extern makes this a declaration only, so every source file that includes the header shares the
// one pointer defined in GlLoader.cpp; without it each of them would define its own and linking
// would fail. The helper is undefined again after use, while MM_GL_FUNCTIONS stays defined because
// GlLoader.cpp expands it again.
#define MM_GL_DECLARE(type, name) extern type name;
// Each pointer is null until Load reaches its name, and calling it before then crashes. Code that
// may run without OpenGL has to test the pointer first, as Font::Release does with
// gl::DeleteTextures. When Load fails, the names listed before the missing one are already filled
// and the later ones are untouched, so a single non-null pointer does not show that loading
// succeeded.
MM_GL_FUNCTIONS(MM_GL_DECLARE)
#undef MM_GL_DECLARE

// Loads every entry point from the current context. False (with the first missing name)
// when one is absent.
bool Load(std::string& error);

}  // namespace mm::gl
