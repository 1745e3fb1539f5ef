#pragma once
// Under AddressSanitizer: once the GL driver is loaded, marks every loaded library as never
// to be unloaded. The driver keeps some allocations in its own globals until the process
// ends; unloaded at SDL_Quit, those pointers vanish with it and the leak checker reports the
// blocks as leaked from an unknown module, which would hide a real leak of ours (our code
// lives in the executable, whose leaks are still reported). Does nothing in other builds.

namespace mm::desktop {

void KeepLoadedLibrariesUnderSanitizer();

}  // namespace mm::desktop
