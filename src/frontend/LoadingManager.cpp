#include "frontend/LoadingManager.h"

#include "core/Engine.h"
#include "platform/Store.h"

namespace mm {

void LoadingManager::OnCreate() {
  const auto* store = engine().Get<platform::Store>();
  const bool stored = store && store->HasKey(kDistanceKey);
  if (GameObject* b = buttonContinue.get()) b->SetActive(stored);
}

void LoadingManager::StartLoadingNewGame() {
  // Not saved: the file keeps the old run until something is written, which saves anyway.
  if (auto* store = engine().Get<platform::Store>()) store->DeleteAll();
  StartLoading();
}

void LoadingManager::StartLoading() {
  if (GameObject* p = panelMenu.get()) p->SetActive(false);
  if (GameObject* p = panelLoading.get()) p->SetActive(true);
  if (platform::Volume* v = volume.get()) v->profile = loadingProfile;
  if (!allTipsText.empty()) {
    const int k = engine().random().Range(0, static_cast<int>(allTipsText.size()));
    for (size_t i = 0; i < allTipsText.size(); ++i)
      if (GameObject* tip = allTipsText[i].get()) tip->SetActive(static_cast<int>(i) == k);
  }
  StartRoutine(LoadSceneAsync());
}

Routine LoadingManager::LoadSceneAsync() {
  asyncLoad = engine().scenes().LoadSceneAsync(sceneName);
  if (!asyncLoad) {
    // A scene missing from the build is the build's fault; the screen stays as it is.
    engine().log().Error("LoadingManager: no scene named \"" + sceneName + "\"");
    co_return;
  }
  asyncLoad->allowSceneActivation = false;
  while (asyncLoad->progress() < kReadyProgress) {
    if (platform::Image* bar = fillImageProgressBar.get()) bar->fillAmount = asyncLoad->progress();
    co_await NextFrame{};
  }
  if (platform::Image* bar = fillImageProgressBar.get()) {
    bar->fillAmount = 1;
    if (GameObject* frame = bar->gameObject().parentObject()) frame->SetActive(false);
  }
  if (GameObject* t = textLoading.get()) t->SetActive(false);
  if (platform::Button* enter = buttonActivatedScene.get()) {
    enter->gameObject().SetActive(true);
    // Holds the load itself, not this component: a tap once the menu is gone does nothing.
    std::weak_ptr<AsyncLoad> load = asyncLoad;
    enter->onClick.AddListener([load] {
      if (auto l = load.lock()) l->allowSceneActivation = true;
    });
  }
}

}  // namespace mm
