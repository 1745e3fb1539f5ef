#pragma once
// The advertising service without an ad network: it simulates one. Initialisation reports
// ready after initDelay seconds; each pre-load fills after fillDelay seconds with
// probability fillRate (drawn from the service's own generator, never the game's). An
// interstitial "shows" as a full-screen panel on top of every other canvas with a close
// button; it pauses nothing. All timing counts real (unscaled) time and every event is
// delivered from the service's Update, on the main thread.
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/Engine.h"
#include "platform/Ads.h"

namespace mm {

struct AdsSettings {
  float initDelay = 0.5f;  // seconds until the initialised event
  float fillDelay = 2.0f;  // seconds from a pre-load request to a filled advert
  float fillRate = 0.9f;   // chance a request fills, 0..1
  std::uint64_t seed = 0;  // the service's own generator
  bool seeded = false;     // false: seeded from the clock
};

class LocalAds : public Service, public platform::Ads {
 public:
  LocalAds(Engine& engine, AdsSettings settings);
  ~LocalAds() override;

  void Initialize(std::string_view appKey, int adTypes) override;
  bool IsInitialized() const override { return initialized_; }
  int AddInitializedHandler(std::function<void()> handler, const Object* owner = nullptr) override;
  void RemoveInitializedHandler(int id) override;
  void Preload(int adTypes) override;
  bool IsLoaded(int adTypes) const override;
  bool Show(int showStyle) override;
  bool IsShowing() const override;

  // Closes the advert on screen (its close button does this).
  void CloseAdvert();
  int shownCount() const { return shown_; }
  // The panel on screen, or null.
  GameObject* advertPanel() const { return panel_.get(); }

  // Engine: each frame; counts real time and delivers the due events.
  void Update(float dt) override;

 private:
  struct Handler {
    int id;
    std::function<void()> fn;
    std::weak_ptr<LifeToken> owner;
    bool hasOwner;
  };
  struct Request {
    int adType;
    double due;
  };
  void BuildPanel(int adType);

  Engine& engine_;
  AdsSettings settings_;
  std::mt19937_64 rng_;
  double clock_ = 0;
  bool initStarted_ = false;
  bool initialized_ = false;
  double initDue_ = 0;
  int adTypes_ = 0;
  int loaded_ = 0;  // bit set of loaded types
  std::vector<Request> requests_;
  std::vector<Handler> handlers_;
  int nextHandlerId_ = 1;
  int shown_ = 0;
  Ref<GameObject> panel_;
};

LocalAds& InstallAds(Engine& engine, AdsSettings settings = {});

}  // namespace mm
