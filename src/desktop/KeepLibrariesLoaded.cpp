/*
 * Collects the names of the loaded libraries, then reopens each with a flag that pins it in
 * memory; in builds without the sanitizer the function is empty.
 */
#include "desktop/KeepLibrariesLoaded.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace mm::desktop {

#if defined(__SANITIZE_ADDRESS__)
namespace {

int AddLibrary(dl_phdr_info* info, size_t, void* names) {
  if (info->dlpi_name && info->dlpi_name[0])
    static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
  return 0;
}

}  // namespace

void KeepLoadedLibrariesUnderSanitizer() {
  // Names first: no dlopen while the loader's list is being walked.
  std::vector<std::string> names;
  dl_iterate_phdr(&AddLibrary, &names);
  // RTLD_NOLOAD keeps this from loading anything new; RTLD_NODELETE is applied to the copy already
  // resident.
  for (const auto& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepLoadedLibrariesUnderSanitizer() {}
#endif

}  // namespace mm::desktop
