/*
 * Turns the command line into a GameOptions and then brings up a game from it. SetUpGame settles
 * the data folder first, because the store and the analytics both take it, then fills the engine's
 * empty service slots, and only then registers the scenes and loads one, so a scene's builder
 * finds the services in place. Parsing and set-up both stop at the first failure and return false
 * with a sentence in `error`; whatever was written or installed before that point stays.
 */
#include "scenes/GameSetup.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/Engine.h"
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
#include "scenes/StoreNotice.h"

#ifndef MM_SOURCE_ASSET_DIR
// Used when the build defines no path: a relative folder, so it is found from the working
// directory.
#define MM_SOURCE_ASSET_DIR "assets"
#endif

namespace mm {

namespace {

// The whole text is one unsigned decimal number no greater than `max`: no sign, no spaces,
// no trailing characters, no wrap-around.
bool ParseCount(std::string_view s, std::uint64_t max, std::uint64_t& out) {
  // The empty test has to come first, since front() on an empty view is undefined.
  if (s.empty() || s.front() < '0' || s.front() > '9') return false;
  std::uint64_t n = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  // A number past 64 bits comes back as an error in `ec`, and "12x" stops at the x, short of the
  // end. `out` is written only after all three tests pass.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n > max) return false;
  out = n;
  return true;
}

// Seconds as a plain decimal ("0.5", "3600"); no exponents, signs, infinities or NaN.
bool ParseSeconds(std::string_view s, double& out) {
  // The length cap also bounds how small a value can be: 32 characters reach down to about 1e-31,
  // which is still above zero once --dt narrows it to float.
  if (s.empty() || s.size() > 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
  // The characters were filtered above, but "1.2.3" still gets this far: parsing stops at the
  // second point and the end test refuses it. `out` may hold 1.2 by then, so callers pass a local
  // and copy it only on success.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  // Control characters become '?' so that a pasted line break cannot split the message. Without
  // the cast, UTF-8 bytes would be negative where char is signed, and would be replaced too.
  for (char c : s.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  if (s.size() > 64) out += "...";
  return out + "\"";
}

}  // namespace

bool ParseGameOptions(int argc, char** argv, GameOptions& out, std::string& error,
                      GameRunner runner) {
  // An option that belongs to the other runner fails its branch's test and ends in the
  // unknown-option error.
  const bool headless = runner == GameRunner::Headless;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's own `i` on, so the value is not read again as an option. The next argument
    // is taken whatever it looks like; null means there was none and `error` is already set.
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
    } else if (a == "--screenshot" && !headless) {
      const char* v = value("a file name");
      if (!v) return false;
      out.screenshot = v;
    } else if (a == "--seed") {
      const char* v = value("a whole number");
      if (!v) return false;
      std::uint64_t n = 0;
      if (!ParseCount(v, std::numeric_limits<std::uint64_t>::max(), n)) {
        error = "--seed needs a whole number from 0 to 18446744073709551615, not " + Quoted(v);
        return false;
      }
      out.seed = n;
      // A separate flag, because 0 is a valid seed and cannot stand for "not given".
      out.seeded = true;
    } else if (a == "--frames") {
      const char* v = value("a whole number");
      if (!v) return false;
      std::uint64_t n = 0;
      if (!ParseCount(v, kMaxFrames, n)) {
        error = "--frames needs a whole number from 0 to " + std::to_string(kMaxFrames) + ", not " +
                Quoted(v);
        return false;
      }
      // The cast cannot overflow: kMaxFrames is the largest 32-bit int. The "run until quit"
      // default of -1 cannot be typed, since signs are refused.
      out.frames = static_cast<int>(n);
    } else if (a == "--dt" && headless) {
      const char* v = value("seconds");
      if (!v) return false;
      double d = 0;
      if (!ParseSeconds(v, d) || !(d > 0 && d <= 1)) {
        error = "--dt needs seconds above 0 and at most 1, not " + Quoted(v);
        return false;
      }
      out.frameTime = static_cast<float>(d);
    } else if (a == "--soak" && headless) {
      const char* v = value("seconds");
      if (!v) return false;
      double d = 0;
      if (!ParseSeconds(v, d) || !(d > 0 && d <= kMaxSoakSeconds)) {
        error = "--soak needs simulated seconds above 0 and at most " +
                std::to_string(static_cast<long long>(kMaxSoakSeconds)) + ", not " + Quoted(v);
        return false;
      }
      out.soakSeconds = d;
    } else if (a == "--windowed" && !headless) {
      const char* v = value("a size like 1280x720");
      if (!v) return false;
      std::string_view text(v);
      // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" leaves "720x2",
      // which ParseCount refuses.
      size_t x = text.find_first_of("xX");
      std::uint64_t w = 0, h = 0;
      // The npos test must stay first, as the substr calls rely on it. Each side is capled before
      // the product is taken, so w * h cannot wrap. The pixel limit of 33177600 lets 8192x4050
      // through exactly but refuses 8192x8192.
      if (x == std::string_view::npos || !ParseCount(text.substr(0, x), kMaxWindowSide, w) ||
          !ParseCount(text.substr(x + 1), kMaxWindowSide, h) || w < kMinWindowWidth ||
          h < kMinWindowHeight || w * h > kMaxWindowPixels) {
        error = "--windowed needs a size like 1280x720, from " + std::to_string(kMinWindowWidth) +
                "x" + std::to_string(kMinWindowHeight) + " up to " +
                std::to_string(kMaxWindowPixels) + " pixels with no side over " +
                std::to_string(kMaxWindowSide) + ", not " + Quoted(v);
        return false;
      }
      out.windowWidth = static_cast<int>(w);
      out.windowHeight = static_cast<int>(h);
      out.windowed = true;
    } else {
      error = "unknown option " + Quoted(a);
      return false;
    }
  }
  return true;
}

std::string AssetDirectory(const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  const char* env = std::getenv("MM_ASSET_DIR");
  // A variable that is set but empty counts as unset.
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
    // Copied along with the seed, so the adverts can tell a chosen seed of 0 from none.
    ads.seeded = opts.seeded;
    InstallAds(engine, ads);
  }
  if (!engine.Get<platform::Analytics>()) {
    AnalyticsSettings analytics;
    analytics.dataDir = dataDir;
    InstallAnalytics(engine, analytics);
  }
  // Unlike the services above, this runs on every call, with no test for an earlier install.
  platform::InstallRoadMesh(engine);

  scenes::RegisterScenes(engine.scenes());
  const auto& order = engine.scenes().buildOrder();
  // order.front() below needs at least one entry.
  if (order.empty()) {
    error = "the game has no scenes";
    return false;
  }
  const std::string name = opts.scene.empty() ? order.front() : opts.scene;
  if (!engine.scenes().LoadSceneImmediate(name)) {
    error = "no scene named \"" + name + "\"";
    return false;
  }
  InstallStoreNoticeIfNeeded(engine);
  return true;
}

}  // namespace mm
