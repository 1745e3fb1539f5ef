#pragma once
// The start-up scene's component: caps the frame rate for the whole game, starts the
// advertising service for interstitial and rewarded-video adverts, and moves on to the
// menu as soon as the service is ready, or 5 seconds later if it is not.
#include <memory>
#include <string>
#include <string_view>

#include "core/Component.h"

namespace mm {

class AsyncLoad;

class BellwickInit : public Component {
 public:
  static constexpr int kTargetFrameRate = 120;
  static constexpr int kAdTypes = 5;  // interstitial 1 | rewarded video 4
  static constexpr float kFallbackDelay = 5.0f;
  static constexpr std::string_view kMenuScene = "Menu";
  static constexpr std::string_view kFallbackCall = "LoadMenuIfNotInitialized";

  // The advertising application key. The scene sets it from the player's configuration;
  // this placeholder only satisfies the local advert simulation. Never logged or shown.
  std::string appKeyAndroid = "placeholder-app-key";
  bool initialized = false;  // set by the ready report; the fallback tests it

  // The delayed fallback: loads the menu unless the ready report came first.
  void LoadMenuIfNotInitialized();
  // Starts loading "Menu" in single mode, shown as soon as it is built. The menu is loaded
  // once: a late ready report after the fallback started the load adds no second load.
  void LoadMenu();
  // The advertising service's ready report.
  void OnInitializationFinished();

  bool menuLoadStarted() const { return menuLoad_ != nullptr; }

 protected:
  // Engine, once when the start-up scene is live: the start-up sequence.
  void OnCreate() override;

 private:
  std::shared_ptr<AsyncLoad> menuLoad_;
};

}  // namespace mm
