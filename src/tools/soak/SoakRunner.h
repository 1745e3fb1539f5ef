#pragma once
// The soak run: the real game (every service, the scenes of the build) played by the soak
// driver for a stretch of simulated time at a fixed frame time, reporting log lines,
// objects and resident memory over time and a hash of the final state. The same seed and
// frame time give the same hash. A game that quits (a quit button) is started again on the
// same data folder, as a player would, until the time is up.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/soak/SoakDriver.h"

namespace mm::soak {

struct SoakOptions {
  double seconds = 180;  // simulated
  std::uint64_t seed = 1;
  float frameTime = 1.0f / 60.0f;
  std::string dataDir;          // empty: a fresh folder, removed afterwards
  std::string scene;            // empty: the first scene of the build
  double sampleEvery = 0;       // simulated seconds between samples; 0: about 60 over the run
  std::FILE* report = nullptr;  // progress and summary lines; null: quiet
};

struct SoakSample {
  double time = 0;  // simulated seconds
  long long frames = 0;
  size_t objects = 0;
  long rssKiB = 0;
  long long logLines = 0;
  float km = 0;  // the odometer's stored distance
  std::string scene;
};

struct SoakResult {
  std::uint64_t hash = 0;
  long long frames = 0;
  double seconds = 0;
  int sessions = 0;
  long long logLines = 0;
  std::map<std::string, long long> lines;  // distinct log lines (the first 200) and counts
  std::vector<SoakSample> samples;
  DriverCounts counts;
  double wallSeconds = 0;
  bool badOption = false;  // the scene asked for does not exist
  std::string failure;     // why the run could not go on; empty when it ran to the end
  bool ok() const { return failure.empty(); }
};

// Plays the soak. False with a reason when the game could not be set up.
bool RunSoak(const SoakOptions& options, SoakResult& result, std::string& error);

// Resident memory of this process in KiB (0 when unknown).
long ResidentKiB();

}  // namespace mm::soak
