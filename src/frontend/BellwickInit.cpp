/*
 * Two paths race to the menu, the adverts' ready report and a delayed call, and menuLoad_ lets
 * only the first successful one start a load.
 */
#include "frontend/BellwickInit.h"

#include "core/Engine.h"
#include "platform/Ads.h"

namespace mm {

void BellwickInit::OnCreate() {
  engine().SetTargetFrameRate(kTargetFrameRate);
  auto* ads = engine().Get<platform::Ads>();
  if (ads) {
    // Subscribed before the initialisation, so a report made during it is not missed.
    ads->AddInitializedHandler([this] { OnInitializationFinished(); }, this);
    ads->Initialize(appKeyAndroid, kAdTypes);
  }
  // Scheduled even without an advertising service, when it is the only way to the menu. If the
  // report came during Initialize, its CancelInvoke ran too early to stop this call, and the
  // initialized test does so instead.
  Invoke(std::string(kFallbackCall), kFallbackDelay, [this] { LoadMenuIfNotInitialized(); });
}

void BellwickInit::LoadMenuIfNotInitialized() {
  if (!initialized) LoadMenu();
}

void BellwickInit::LoadMenu() {
  if (menuLoad_) return;
  auto load = engine().scenes().LoadSceneAsync(std::string(kMenuScene));
  // menuLoad_ stays empty here, so a later call can try again.
  if (!load) return;
  load->allowSceneActivation = true;
  menuLoad_ = std::move(load);
}

void BellwickInit::OnInitializationFinished() {
  initialized = true;
  CancelInvoke(kFallbackCall);
  if (auto* ads = engine().Get<platform::Ads>()) {
    ads->Preload(platform::AdType::Interstitial);
    ads->Preload(platform::AdType::RewardedVideo);
  }
  LoadMenu();
}

}  // namespace mm
