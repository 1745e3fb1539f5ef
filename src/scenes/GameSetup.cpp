#include "scenes/GameSetup.h"

#include <charconv>
#include <cstring>

#include "engine/core/Engine.h"

namespace mm {

namespace {

bool ParseInt(const char* s, long long& out) {
  const char* end = s + std::strlen(s);
  auto r = std::from_chars(s, end, out);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

bool ParseGameOptions(int argc, char** argv, GameOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        error = a + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--scene") {
      const char* v = value("a scene name");
      if (!v) return false;
      out.scene = v;
    } else if (a == "--data-dir") {
      const char* v = value("a directory");
      if (!v) return false;
      out.dataDir = v;
    } else if (a == "--screenshot") {
      const char* v = value("a file name");
      if (!v) return false;
      out.screenshot = v;
    } else if (a == "--seed" || a == "--frames") {
      const char* v = value("a whole number");
      long long n = 0;
      if (!v) return false;
      if (!ParseInt(v, n) || n < 0) {
        error = a + " needs a whole number, not \"" + v + "\"";
        return false;
      }
      if (a == "--seed") {
        out.seed = static_cast<std::uint64_t>(n);
        out.seeded = true;
      } else {
        out.frames = static_cast<int>(n);
      }
    } else if (a == "--dt") {
      const char* v = value("seconds");
      if (!v) return false;
      char* end = nullptr;
      double d = std::strtod(v, &end);
      if (!end || *end || !(d > 0 && d < 10)) {
        error = "--dt needs seconds between 0 and 10, not \"" + std::string(v) + "\"";
        return false;
      }
      out.frameTime = static_cast<float>(d);
    } else if (a == "--windowed") {
      const char* v = value("a size like 1280x720");
      if (!v) return false;
      int w = 0, h = 0;
      char x = 0;
      if (std::sscanf(v, "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 160 ||
          h < 120 || w > 16384 || h > 16384) {
        error = "--windowed needs a size like 1280x720, not \"" + std::string(v) + "\"";
        return false;
      }
      out.windowWidth = w;
      out.windowHeight = h;
      out.windowed = true;
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  return true;
}

bool SetUpGame(Engine& engine, const GameOptions& opts, std::string& error) {
  if (!engine.scenes().Has("Startup")) engine.scenes().Register("Startup", [](SceneBuild&) {});
  const auto& order = engine.scenes().buildOrder();
  std::string name = opts.scene.empty() ? order.front() : opts.scene;
  if (!engine.scenes().LoadSceneImmediate(name)) {
    error = "no scene named \"" + name + "\"";
    return false;
  }
  return true;
}

}  // namespace mm
