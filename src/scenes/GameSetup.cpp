#include "scenes/GameSetup.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/services/ads/LocalAds.h"
#include "engine/services/analytics/FileAnalytics.h"
#include "engine/services/animation/AnimationService.h"
#include "engine/services/audio/AudioMixer.h"
#include "engine/services/input/InputService.h"
#include "engine/services/particles/ParticleService.h"
#include "engine/services/rendering/RenderingService.h"
#include "engine/services/sky/SkyService.h"
#include "engine/services/translation/TranslationService.h"
#include "engine/services/tween/TweenService.h"
#include "engine/services/ui/UiService.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/StoreService.h"
#include "platform/Physics.h"
#include "platform/RoadMesh.h"
#include "scenes/GameScenes.h"

#ifndef MM_SOURCE_ASSET_DIR
#define MM_SOURCE_ASSET_DIR "assets"
#endif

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

std::string AssetDirectory(const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  const char* env = std::getenv("MM_ASSET_DIR");
  if (env && *env) return env;
  return MM_SOURCE_ASSET_DIR;
}

bool SetUpGame(Engine& engine, const GameOptions& opts, std::string& error) {
  std::string dirError;
  const std::string dataDir = ResolveDataDirectory(opts.dataDir, &dirError);
  if (dataDir.empty()) {
    // Without it nothing the player does could be kept; say so rather than play on.
    error = "no folder for the game's data: " + dirError;
    return false;
  }
  if (!engine.Get<platform::Store>()) InstallStore(engine, dataDir);
  if (!engine.Get<platform::Physics>()) platform::InstallPhysics(engine);
  if (!engine.Get<platform::Audio>()) InstallAudio(engine);
  if (!engine.Get<platform::Ui>()) InstallUi(engine, opts.windowWidth, opts.windowHeight);
  if (!engine.Get<platform::Input>()) InstallInput(engine);
  if (!engine.Get<platform::Tweens>()) InstallTween(engine);
  if (!engine.Get<platform::Animation>()) InstallAnimation(engine);
  if (!engine.Get<platform::Particles>()) InstallParticles(engine);
  if (!engine.Get<platform::Rendering>()) InstallRendering(engine);
  if (!engine.Get<platform::Sky>()) InstallSky(engine);
  if (!engine.Get<platform::Translation>())
    InstallTranslation(engine, TranslationOptions{AssetDirectory(opts.assetDir), ""});
  if (!engine.Get<platform::Ads>()) {
    AdsSettings ads;
    // A seeded run (tests, recordings) keeps the simulated adverts in step too.
    ads.seed = opts.seed;
    ads.seeded = opts.seeded;
    InstallAds(engine, ads);
  }
  if (!engine.Get<platform::Analytics>()) {
    AnalyticsSettings analytics;
    analytics.dataDir = dataDir;
    InstallAnalytics(engine, analytics);
  }
  platform::InstallRoadMesh(engine);

  scenes::RegisterScenes(engine.scenes());
  const auto& order = engine.scenes().buildOrder();
  if (order.empty()) {
    error = "the game has no scenes";
    return false;
  }
  const std::string name = opts.scene.empty() ? order.front() : opts.scene;
  if (!engine.scenes().LoadSceneImmediate(name)) {
    error = "no scene named \"" + name + "\"";
    return false;
  }
  return true;
}

}  // namespace mm
