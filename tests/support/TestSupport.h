#pragma once
// Shared test helpers: a seeded headless engine, a log catcher, a temporary folder and a
// vector comparison.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/Math.h"

namespace mm::test {

// A headless engine with a fixed seed whose log lines are kept, not printed.
struct TestEngine {
  explicit TestEngine(std::uint64_t seed = 12345) : engine(EngineOptions{seed, true}) {
    engine.log().SetSink([this](std::string_view l) { logLines.emplace_back(l); });
  }
  // Before the engine, so lines logged while the engine shuts down have somewhere to go.
  std::vector<std::string> logLines;
  Engine engine;
  Engine* operator->() { return &engine; }
  operator Engine&() { return engine; }
};

// A fresh, empty temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Each component of `a` within `eps` of `b`'s.
inline void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace mm::test
