#pragma once
// The menu: continue (only once a run has been stored) and new game (which first erases
// everything stored). Either swaps the menu panel for the loading panel with one random
// tip and the loading look, loads the game scene in the background with a progress bar,
// and once it is ready shows the button that enters it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace mm {

class AsyncLoad;

class LoadingManager : public Component {
 public:
  static constexpr std::string_view kDistanceKey = "PlayerDistance";
  static constexpr float kReadyProgress = 0.9f;

  // Every reference must be set by the scene.
  Ref<GameObject> panelMenu;
  Ref<GameObject> panelLoading;
  Ref<platform::Button> buttonActivatedScene;
  // Its parent object is the bar's frame, hidden with it when the load is ready.
  Ref<platform::Image> fillImageProgressBar;
  Ref<GameObject> textLoading;
  std::vector<Ref<GameObject>> allTipsText;  // exactly one shows while loading
  Ref<platform::Volume> volume;
  platform::ProfileRef loadingProfile;
  std::string sceneName;
  std::shared_ptr<AsyncLoad> asyncLoad;  // run-time state: the load in progress
  Ref<GameObject> buttonContinue;

  // The continue button's handler.
  void StartLoading();
  // The new-game button's handler: erases every stored key (no save), then StartLoading.
  void StartLoadingNewGame();

 protected:
  // Engine, once when the menu is live: continue shows only with a stored distance.
  void OnCreate() override;

 private:
  // Loads sceneName held back at the ready point, following its progress on the bar, then
  // shows the enter button. One step per frame.
  Routine LoadSceneAsync();
};

}  // namespace mm
