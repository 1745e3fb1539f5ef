/*
 * Expands the header's list twice, first to define each function pointer as null and then to look
 * each one up by name through SDL, stopping at the first that is absent.
 */
#include "desktop/GlLoader.h"

#include <SDL2/SDL.h>

namespace mm::gl {

#define MM_GL_DEFINE(type, name) type name = nullptr;
MM_GL_FUNCTIONS(MM_GL_DEFINE)
#undef MM_GL_DEFINE

bool Load(std::string& error) {
#define MM_GL_LOAD(type, name)                                      \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) {                                                      \
    error = "OpenGL function gl" #name " is missing";               \
    return false;                                                   \
  }
  MM_GL_FUNCTIONS(MM_GL_LOAD)
#undef MM_GL_LOAD
  return true;
}

}  // namespace mm::gl
