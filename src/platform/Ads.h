#pragma once
// Advertising mediation: initialise with an application key and a set of ad types, an
// initialised event, pre-loading by ad type, an is-loaded test and showing an advert.
// Every event is delivered on the main thread, from within an engine frame, never from
// inside the call that caused it.
#include <functional>
#include <string_view>

#include "core/Ref.h"

namespace mm::platform {

namespace AdType {
inline constexpr int Interstitial = 1;
inline constexpr int RewardedVideo = 4;
}  // namespace AdType

namespace ShowStyle {
inline constexpr int Interstitial = 1;
inline constexpr int RewardedVideo = 4;
}  // namespace ShowStyle

class Ads {
 public:
  virtual ~Ads() = default;
  // Starts the service for the ad types (bit flags of AdType). The key is used for the
  // network only: it is never logged or shown. A second call is ignored.
  virtual void Initialize(std::string_view appKey, int adTypes) = 0;
  virtual bool IsInitialized() const = 0;
  // Handlers of the initialised event, called once when the service is ready. A handler
  // with an owner is dropped when the owner is destroyed. Returns an id for removal.
  virtual int AddInitializedHandler(std::function<void()> handler,
                                    const Object* owner = nullptr) = 0;
  virtual void RemoveInitializedHandler(int id) = 0;
  // Asks for an advert of each type in the set; nothing before initialisation.
  virtual void Preload(int adTypes) = 0;
  // True when an advert of a type in the set is ready to show.
  virtual bool IsLoaded(int adTypes) const = 0;
  // Shows a loaded advert of the show style; false (nothing shown) when none is loaded.
  // Showing uses the advert up.
  virtual bool Show(int showStyle) = 0;
  // True while an advert covers the screen.
  virtual bool IsShowing() const = 0;
};

}  // namespace mm::platform
