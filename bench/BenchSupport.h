#pragma once
// Setup shared by the benchmark programs: a data folder of their own, the game scene as the
// game sets it up, and the process's resident memory.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/Engine.h"
#include "scenes/GameSetup.h"

namespace mm::bench {

// This process's resident memory in KiB.
inline long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

// A fresh folder for the game's stored values, removed afterwards.
struct DataDir {
  explicit DataDir(const char* name) {
    std::string tmpl = std::string("/tmp/mm-") + name + "-XXXXXX";
    if (char* p = ::mkdtemp(tmpl.data())) path = p;
  }
  ~DataDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;
  std::string path;
};

// The game scene with the world's seed fixed, saving into `dataDir`, its log silenced.
inline bool SetUpGameScene(Engine& engine, const std::string& dataDir, std::uint64_t seed,
                           std::string& error) {
  engine.log().SetSink([](std::string_view) {});
  GameOptions opts;
  opts.dataDir = dataDir;
  opts.scene = "Game";
  opts.seed = seed;
  opts.seeded = true;
  return SetUpGame(engine, opts, error);
}

}  // namespace mm::bench
