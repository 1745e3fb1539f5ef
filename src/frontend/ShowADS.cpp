/*
 * Queries the ad service once at creation and shows a ready interstitial.
 */
#include "frontend/ShowADS.h"

#include "core/Engine.h"
#include "platform/Ads.h"

namespace mm {

void ShowADS::OnCreate() {
  auto* ads = engine().Get<platform::Ads>();
  // Without an ad service, short-circuiting skips both calls.
  if (ads && ads->IsLoaded(platform::AdType::Interstitial))
    ads->Show(platform::ShowStyle::Interstitial);
}

}  // namespace mm
