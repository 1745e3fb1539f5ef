// Under AddressSanitizer: keeps the GL driver's libraries loaded for the whole test program.
// The driver keeps some of its allocations in its own globals until the process ends; when
// the last window closes it is unloaded, those pointers vanish with it, and the leak checker
// reports the blocks as leaked from an unknown module. Opening one GL window first and pinning
// every library loaded by then keeps them reachable. Our own code lives in the executable,
// which is never unloaded, so its leaks are still reported.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#include "desktop/SceneRun.h"

namespace mm::desktop {
namespace {

int AddLibrary(dl_phdr_info* info, size_t, void* names) {
  if (info->dlpi_name && info->dlpi_name[0])
    static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
  return 0;
}

// Marks every library loaded now as never to be unloaded (names first: no dlopen while the
// loader's list is being walked).
void PinLoadedLibraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(&AddLibrary, &names);
  for (const auto& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

class KeepGlDriverLoaded : public ::testing::Environment {
 public:
  // gtest: once, before the first test of the program.
  void SetUp() override {
    UseHeadlessDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    if (SDL_Window* w =
            SDL_CreateWindow("pin", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
      if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
        PinLoadedLibraries();
        SDL_GL_DeleteContext(c);
      }
      SDL_DestroyWindow(w);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

[[maybe_unused]] ::testing::Environment* const kKeepGlDriverLoaded =
    ::testing::AddGlobalTestEnvironment(new KeepGlDriverLoaded);

}  // namespace
}  // namespace mm::desktop
#endif
