/*
 * Registers the settings store with the engine and fills it from disk before handing it back.
 */
#include "engine/store/StoreService.h"

#include <memory>

namespace mm {

StoreService& InstallStore(Engine& engine, const std::string& dataDir) {
  // An empty dataDir gives the bare file name, relative to the working directory.
  std::string path = dataDir.empty() ? kStoreFileName : dataDir + "/" + kStoreFileName;
  auto& store =
      engine.AddService<platform::Store>(std::make_unique<StoreService>(path, engine.log()));
  store.UseBackgroundWriter();
  store.Load();
  return store;
}

}  // namespace mm
