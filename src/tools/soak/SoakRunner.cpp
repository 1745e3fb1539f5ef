/*
 * Plays the game for a set stretch of simulated time and fills a SoakResult with samples, log
 * tallies, driver counts and a final hash. RunSoak builds an Engine, then alternates the driver's
 * Step with the engine's Tick until the frame total is reached. If the game quits early, a new
 * Engine is started, while the driver, the data folder and the running totals carry on. The
 * helpers hash the end state, make a temporary folder, read the process's memory and print
 * progress to the optional report stream.
 */
#include "tools/soak/SoakRunner.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/Engine.h"
#include "engine/store/FileStore.h"
#include "platform/Store.h"
#include "scenes/GameSetup.h"

namespace mm::soak {

namespace {

// Folds values one at a time into a running hash, so the order of the calls matters as much as the
// values.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  void Text(std::string_view s) {
    // The length goes in first, so that "ab" then "c" hashes apart from "a" then "bc".
    U64(s.size());
    Bytes(s.data(), s.size());
  }
  void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
  // Hashes the exact bits: the smallest drift in a float changes the result, and 0 and -0 differ.
  void F(float f) { U64(std::bit_cast<std::uint32_t>(f)); }
  void V(Vector3 v) {
    F(v.x);
    F(v.y);
    F(v.z);
  }
};

// Walks the tree parent first, so sibling order counts. Components add only their number, not
// their contents.
void HashObject(Hasher& h, const GameObject& o) {
  h.Text(o.name);
  h.U64(o.activeSelf() ? 1 : 0);
  h.V(o.transform().position());
  Quaternion q = o.transform().rotation();
  h.F(q.x);
  h.F(q.y);
  h.F(q.z);
  h.F(q.w);
  h.U64(o.components().size());
  for (const Transform* c : o.transform().children()) HashObject(h, c->gameObject());
}

// The state the run ends in: every object of the loaded scenes (names, active flags, poses),
// the stored values and the driver's tallies.
std::uint64_t StateHash(Engine& engine, const SoakResult& r, const DriverCounts& c) {
  Hasher h;
  h.U64(static_cast<std::uint64_t>(r.frames));
  h.U64(static_cast<std::uint64_t>(r.sessions));
  for (Scene* s : engine.scenes().loadedScenes()) {
    h.Text(s->name());
    for (const GameObject* o : s->rootObjects()) HashObject(h, *o);
  }
  // Only a FileStore can list its values; with another kind of store they are left out of the
  // hash.
  if (auto* store = dynamic_cast<FileStore*>(engine.Get<platform::Store>())) {
    for (const auto& [key, value] : store->values()) {
      h.Text(key);
      // The variant's index marks the type, so an int 0 and a float 0, whose bits are the same,
      // still hash apart.
      h.U64(value.index());
      if (auto* f = std::get_if<float>(&value)) h.F(*f);
      if (auto* i = std::get_if<int>(&value)) h.U64(static_cast<std::uint64_t>(*i));
      if (auto* t = std::get_if<std::string>(&value)) h.Text(*t);
    }
  }
  for (long long v : {c.taps, c.keyPresses, c.engineStarts, c.exits, c.entries, c.helpedEntries,
                      c.refuels, c.unpauses})
    h.U64(static_cast<std::uint64_t>(v));
  return h.h;
}

// Returns an empty string on failure. mkdtemp writes the chosen name over the X's in place, hence
// the mutable buffer.
std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/mm-soak-XXXXXX";
  if (!::mkdtemp(templ.data())) return {};
  return templ;
}

void Print(const SoakOptions& o, const char* fmt, auto... args) {
  if (!o.report) return;
  std::fprintf(o.report, fmt, args...);
  // Flushed at once, so a run that dies still leaves its last lines behind.
  std::fflush(o.report);
}

void PrintSample(const SoakOptions& o, const SoakSample& s) {
  Print(o, "soak: t=%.0fs frames=%lld scene=%s objects=%zu rss=%ldKiB log=%lld km=%.2f\n", s.time,
        s.frames, s.scene.c_str(), s.objects, s.rssKiB, s.logLines, static_cast<double>(s.km));
}

}  // namespace

// The second field of statm is the resident size in pages: with 4096-byte pages, 25000 pages give
// 100000 KiB. Returns 0 when it cannot be read.
long ResidentKiB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  if (n != 2) return 0;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Returns false with the reason in result.failure when the folder or the game cannot be set up, or
// when the game keeps quitting.
bool RunSoak(const SoakOptions& options, SoakResult& result, std::string& error) {
  result = SoakResult{};
  const auto wallStart = std::chrono::steady_clock::now();
  std::string dataDir = options.dataDir;
  bool ownDir = false;
  if (dataDir.empty()) {
    dataDir = MakeTempDir();
    if (dataDir.empty()) {
      error = "cannot make a folder for the soak's data: " + std::string(std::strerror(errno));
      result.failure = error;
      return false;
    }
    ownDir = true;
  }
  // Without a set interval, about 60 samples are spread over the run, but no closer than 10 s:
  // 3600 s gives one a minute, 300 s one every 10 s.
  const double sampleEvery =
      options.sampleEvery > 0 ? options.sampleEvery : std::max(10.0, options.seconds / 60);
  const double dt = options.frameTime;
  // Rounded, not cut off: 3600 s at 1/60 may divide to just under 216000 and would lose a frame.
  const long long totalFrames = static_cast<long long>(options.seconds / dt + 0.5);
  SoakDriver driver(options.seed);
  long long nextSample = 0;
  Print(options, "soak: seed=%llu seconds=%.0f dt=%.6f frames=%lld data=%s\n",
        static_cast<unsigned long long>(options.seed), options.seconds, dt, totalFrames,
        dataDir.c_str());

  bool ok = true;
  while (result.frames < totalFrames) {
    // Each start of the game is seeded apart from the last, all from the run's seed.
    const std::uint64_t seed =
        options.seed + 0x51ED27ull * static_cast<std::uint64_t>(result.sessions);
    auto engine = std::make_unique<Engine>(EngineOptions{seed, true});
    // Set before SetUpGame so that start-up lines count too. Each distinct line is printed once,
    // at its first sight; after 200 distinct ones, new lines only add to logLines.
    engine->log().SetSink([&](std::string_view line) {
      ++result.logLines;
      auto it = result.lines.find(std::string(line));
      if (it != result.lines.end()) {
        ++it->second;
      } else if (result.lines.size() < 200) {
        result.lines.emplace(std::string(line), 1);
        Print(options, "soak: log at frame %lld: %.*s\n", result.frames,
              static_cast<int>(std::min<size_t>(line.size(), 400)), line.data());
      }
    });
    GameOptions go;
    go.dataDir = dataDir;
    go.scene = options.scene;
    go.seed = seed;
    go.seeded = true;
    ++result.sessions;
    if (!SetUpGame(*engine, go, error)) {
      result.badOption = !options.scene.empty() && !engine->scenes().Has(options.scene);
      result.failure = error;
      ok = false;
      engine->Quit();
      break;
    }
    while (result.frames < totalFrames && !engine->quitting()) {
      driver.Step(*engine, options.frameTime);
      if (engine->quitting()) break;  // a quit button, tapped between frames
      engine->Tick(options.frameTime);
      ++result.frames;
      // nextSample starts at 0, so the first frame is sampled, and the second test makes sure of
      // the last one.
      if (result.frames >= nextSample || result.frames == totalFrames) {
        SoakSample s;
        s.time = static_cast<double>(result.frames) * dt;
        s.frames = result.frames;
        s.objects = engine->objectCount();
        s.rssKiB = ResidentKiB();
        s.logLines = result.logLines;
        if (auto* store = engine->Get<platform::Store>()) s.km = store->GetFloat("PlayerDistance");
        s.scene = engine->scenes().activeScene().name();
        result.samples.push_back(s);
        PrintSample(options, s);
        nextSample = result.frames + std::max(1LL, std::llround(sampleEvery / dt));
      }
    }
    if (!engine->quitting()) {
      // Hashed before Release, which lifts held keys and pointers and could alter the state.
      result.hash = StateHash(*engine, result, driver.counts());
      driver.Release(*engine);
      engine->Quit();
    } else {
      Print(options, "soak: the game quit at frame %lld; starting it again\n", result.frames);
    }
    // A game that quits before its first Tick adds no frames, so without this limit the outer loop
    // would never end.
    if (result.sessions > 10000) {
      result.failure = "the game quit more than 10000 times";
      ok = false;
      break;
    }
  }
  result.seconds = static_cast<double>(result.frames) * dt;
  result.counts = driver.counts();
  result.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // Only a folder made here is removed; one given by the caller keeps its data. The error code
  // overload keeps a failed removal from throwing.
  if (ownDir) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
  if (!ok) return false;

  // -1 means no sample yet, as 0 could be a real count.
  long minObjects = -1, maxObjects = 0, maxRss = 0;
  for (const SoakSample& s : result.samples) {
    long n = static_cast<long>(s.objects);
    minObjects = minObjects < 0 ? n : std::min(minObjects, n);
    maxObjects = std::max(maxObjects, n);
    maxRss = std::max(maxRss, s.rssKiB);
  }
  const DriverCounts& c = result.counts;
  Print(options,
        "soak: done seconds=%.0f frames=%lld sessions=%d wall=%.0fs\n"
        "soak: objects min=%ld max=%ld; rss first=%ldKiB max=%ldKiB last=%ldKiB\n"
        "soak: log lines=%lld distinct=%zu\n"
        "soak: taps=%lld (missed %lld) keys=%lld engine-starts=%lld exits=%lld entries=%lld "
        "(helped %lld) "
        "refuels=%lld unpauses=%lld driven=%.0fs walked=%.0fs off-road=%.0fs\n"
        "soak: hash=%016llx\n",
        result.seconds, result.frames, result.sessions, result.wallSeconds, minObjects, maxObjects,
        result.samples.empty() ? 0L : result.samples.front().rssKiB, maxRss,
        result.samples.empty() ? 0L : result.samples.back().rssKiB, result.logLines,
        result.lines.size(), c.taps, c.missedTaps, c.keyPresses, c.engineStarts, c.exits, c.entries,
        c.helpedEntries, c.refuels, c.unpauses, c.drivenSeconds, c.walkedSeconds, c.offRoadSeconds,
        static_cast<unsigned long long>(result.hash));
  return true;
}

}  // namespace mm::soak
