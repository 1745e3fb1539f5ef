#pragma once
// The settings store as an engine service, so components reach it through
// engine().Get<platform::Store>(). It never saves by itself: only Save writes.
#include <string>

#include "engine/core/Engine.h"
#include "engine/store/FileStore.h"

namespace mm {

// The store's file inside the data folder.
inline constexpr const char* kStoreFileName = "settings.dat";

class StoreService : public Service, public FileStore {
 public:
  using FileStore::FileStore;
};

// Adds the store kept in <dataDir>/settings.dat and loads it. A missing file gives an empty
// store; a damaged one an empty store and one log line (see FileStore::Load).
StoreService& InstallStore(Engine& engine, const std::string& dataDir);

}  // namespace mm
