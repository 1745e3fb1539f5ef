#pragma once
// The settings store as an engine service, so components reach it through
// engine().Get<platform::Store>(). It never saves by itself: only Save writes, and the
// writing happens on a background thread so a save costs the frame nothing; whatever was
// saved is on disk once the service is gone (at quit).
#include <string>

#include "core/Engine.h"
#include "engine/store/FileStore.h"

namespace mm {

// The store's file inside the data folder.
inline constexpr const char* kStoreFileName = "settings.dat";

class StoreService : public Service, public FileStore {
 public:
  using FileStore::FileStore;
  // Engine, at the end of each frame: logs what the background writer has finished.
  void EndFrame() override { Poll(); }
  // Engine, at quit: everything saved until now goes to disk before the game ends.
  void OnQuit() override { Flush(); }
};

// Adds the store kept in <dataDir>/settings.dat, with its background writer, and loads it.
// A missing file gives an empty store; a damaged one an empty store and one log line; one
// that cannot be read an empty store that never saves over it (see FileStore::Load).
StoreService& InstallStore(Engine& engine, const std::string& dataDir);

}  // namespace mm
