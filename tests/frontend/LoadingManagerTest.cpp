// The menu and loading screen: continue by the stored distance, new game erasing the
// store, one tip, the held load with its raw progress, and the enter button.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "engine/services/ui/UiService.h"
#include "frontend/FrontendTestSupport.h"
#include "frontend/LoadingManager.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Button;
using platform::Image;

// Drives the loading screen through an engine with an in-memory store and a scene whose load takes
// a chosen number of frames. BuildMenu lays out an inactive menu, the test adjusts the store or
// fields, and Open activates it so the manager sees the final setup. StartLoading or
// StartLoadingNewGame then begins the load, and ticking the engine advances it until the enter
// button appears. The game scene becomes active only after that button is clicked.
class LoadingManagerTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so `te` must stay declared above `store` and
  // `ui`, which refer to services inside it.
  LoadingManagerTest() : store(test::InstallCountingStore(te.engine)), ui(InstallUi(te.engine)) {
    // The game scene: `gameSteps` build steps, one frame each.
    te->scenes().Register("Game", [this](SceneBuild& b) {
      // `gameSteps` is read when the scene is built and not when it is registered, so a test may
      // set it any time before loading starts.
      for (int i = 0; i < gameSteps; ++i) b.Step([&b] { b.CreateObject("Game Part"); });
    });
  }

  // The menu as the scene lays it out, built inactive so the test can set the store first.
  void BuildMenu(int tips = 3) {
    root = &te->CreateObject("Menu");
    // Inactive before the manager is added, so its start-up waits for Open and finds every field
    // below filled in.
    root->SetActive(false);
    Transform* r = &root->transform();
    menuPanel = &te->CreateObject("Menu Panel", r);
    continueButton = &te->CreateObject("Continue", &menuPanel->transform());
    loadingPanel = &te->CreateObject("Loading Panel", r);
    loadingPanel->SetActive(false);
    Transform* lp = &loadingPanel->transform();
    frame = &te->CreateObject("Bar Frame", lp);
    bar = &te->CreateObject("Bar Fill", &frame->transform()).AddComponent<Image>();
    bar->type = Image::Type::Filled;
    // Neither empty nor full, so a test can tell that starting a load resets the bar.
    bar->fillAmount = 0.3f;
    loadingText = &te->CreateObject("Loading Text", lp);
    enter = &te->CreateObject("Enter", lp).AddComponent<Button>();
    enter->gameObject().SetActive(false);
    for (int i = 0; i < tips; ++i) tipObjects.push_back(&te->CreateObject("Tip", lp));
    volume = &te->CreateObject("Volume", r).AddComponent<platform::Volume>();
    volume->profile = menuProfile;

    lm = &root->AddComponent<LoadingManager>();
    lm->panelMenu = menuPanel;
    lm->panelLoading = loadingPanel;
    lm->buttonActivatedScene = enter;
    lm->fillImageProgressBar = bar;
    lm->textLoading = loadingText;
    for (GameObject* t : tipObjects) lm->allTipsText.push_back(t);
    lm->volume = volume;
    lm->loadingProfile = loadingProfile;
    lm->sceneName = "Game";
    lm->buttonContinue = continueButton;
  }
  void Open() { root->SetActive(true); }

  test::TestEngine te;
  test::CountingStore& store;
  UiService& ui;
  int gameSteps = 4;
  GameObject* root = nullptr;
  GameObject* menuPanel = nullptr;
  GameObject* continueButton = nullptr;
  GameObject* loadingPanel = nullptr;
  GameObject* frame = nullptr;
  Image* bar = nullptr;
  GameObject* loadingText = nullptr;
  Button* enter = nullptr;
  std::vector<GameObject*> tipObjects;
  platform::Volume* volume = nullptr;
  platform::ProfileRef menuProfile = std::make_shared<platform::Profile>("Menu");
  platform::ProfileRef loadingProfile = std::make_shared<platform::Profile>("Loading");
  LoadingManager* lm = nullptr;
};

TEST_F(LoadingManagerTest, AFreshInstallHidesContinue) {
  BuildMenu();
  Open();
  EXPECT_FALSE(continueButton->activeSelf());
  EXPECT_TRUE(menuPanel->activeInHierarchy());
  EXPECT_FALSE(loadingPanel->activeSelf());
}

TEST_F(LoadingManagerTest, AStoredDistanceShowsContinueEvenAtZero) {
  // Zero is stored on purpose: what counts is that the key exists, not its value.
  store.SetFloat("PlayerDistance", 0);
  BuildMenu();
  // Hidden beforehand, so finding it shown proves the manager switched it on.
  continueButton->SetActive(false);
  Open();
  EXPECT_TRUE(continueButton->activeSelf());
}

TEST_F(LoadingManagerTest, NewGameDeletesEveryKeyWithoutSavingThenLoads) {
  for (const char* k : {"PlayerDistance", "CurrentFuel", "CurrentOil", "MasterVolume"})
    store.SetFloat(k, 3);
  store.SetInt("GraphicsQuality", 2);
  BuildMenu();
  Open();
  // Taken after Open, so only saves made by starting the new game would count.
  const int saves = store.saves;
  lm->StartLoadingNewGame();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.deleteAlls, 1);
  EXPECT_EQ(store.saves, saves);
  EXPECT_FALSE(menuPanel->activeSelf());
  EXPECT_TRUE(loadingPanel->activeSelf());
  EXPECT_EQ(volume->profile, loadingProfile);
  ASSERT_NE(lm->asyncLoad, nullptr);
  EXPECT_EQ(lm->asyncLoad->sceneName(), "Game");
}

TEST_F(LoadingManagerTest, ContinueKeepsTheStore) {
  store.SetFloat("PlayerDistance", 12);
  BuildMenu();
  Open();
  lm->StartLoading();
  EXPECT_EQ(store.deleteAlls, 0);
  EXPECT_TRUE(store.HasKey("PlayerDistance"));
}

TEST_F(LoadingManagerTest, ExactlyOneOfThreeTipsShowsWhicheverShowedBefore) {
  BuildMenu(3);
  // With every tip on, the manager has to switch two off and not merely switch one on.
  for (GameObject* t : tipObjects) t->SetActive(true);
  Open();
  lm->StartLoading();
  int shown = 0;
  for (GameObject* t : tipObjects) shown += t->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 1);
}

TEST_F(LoadingManagerTest, TheTipIsTheEnginesDrawFromZeroToCount) {
  // The same seed gives the same draw: Range(0, 3) is the tip's index.
  test::TestEngine twin;
  // Matches only while the tip is the first number drawn from the engine; another draw during menu
  // set-up would shift the sequence.
  const int k = twin->random().Range(0, 3);
  BuildMenu(3);
  Open();
  lm->StartLoading();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tipObjects[i]->activeSelf(), i == k) << i;
}

TEST_F(LoadingManagerTest, NoTipsDrawNothing) {
  BuildMenu(0);
  Open();
  test::TestEngine twin;
  lm->StartLoading();
  // Equal next numbers show that no draw was used up when there was no tip to choose.
  EXPECT_EQ(te->random().Range(0, 1000), twin->random().Range(0, 1000));
}

TEST_F(LoadingManagerTest, TheBarFollowsTheRawProgressThenIsFullAndHiddenWithTheEnterButtonShown) {
  // Ready is 0.9, so 20 steps add 0.9 / 20 = 0.045 each.
  gameSteps = 20;  // 0.045 a step
  BuildMenu();
  Open();
  lm->StartLoading();
  EXPECT_EQ(bar->fillAmount, 0.0f);
  // Ten steps give 10 * 0.045 = 0.45; progress rescaled to a full bar would read 0.5.
  te->RunFrames(10, 0.016f);
  // Set by the routine after this frame's load step: the raw 0.45, not rescaled.
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.45f);
  EXPECT_TRUE(frame->activeSelf());
  EXPECT_TRUE(loadingText->activeSelf());
  EXPECT_FALSE(enter->gameObject().activeSelf());
  // Nineteen steps make 0.855, still short of ready.
  te->RunFrames(9, 0.016f);
  EXPECT_LT(bar->fillAmount, 0.9f);
  // Step 20 reaches 0.9, and the bar jumps to 1 instead of stopping there.
  te->Tick(0.016f);  // the last step: ready
  EXPECT_EQ(bar->fillAmount, 1.0f);
  EXPECT_FALSE(frame->activeSelf());
  EXPECT_FALSE(loadingText->activeSelf());
  EXPECT_TRUE(enter->gameObject().activeSelf());
  // Ready is not done: the scene is loaded but held back from activation.
  EXPECT_FALSE(lm->asyncLoad->isDone());
  // Held: the game does not start until the tap.
  te->RunFrames(10, 0.016f);
  EXPECT_NE(te->scenes().activeScene().name(), "Game");
}

// Step counts whose 0.9 * k / n used to land just under 0.9.
TEST_F(LoadingManagerTest, TheLoadReachesReadyForEveryStepCount) {
  for (int steps : {1, 3, 6, 9, 12, 7, 10}) {
    SCOPED_TRACE(steps);
    // A new engine for each count, so no earlier load or menu affects the next.
    test::TestEngine e2;
    test::InstallCountingStore(e2.engine);
    e2->scenes().Register("Game", [steps](SceneBuild& b) {
      for (int i = 0; i < steps; ++i) b.Step([] {});
    });
    GameObject& root2 = e2->CreateObject("Menu");
    auto& enter2 = e2->CreateObject("Enter", &root2.transform()).AddComponent<Button>();
    enter2.gameObject().SetActive(false);
    auto& m = root2.AddComponent<LoadingManager>();
    m.buttonActivatedScene = &enter2;
    m.sceneName = "Game";
    // Only the button and scene name are set, so this also needs the manager to work without
    // panels, bar, tips or volume.
    m.StartLoading();
    // One frame for each step and one to spare: 7 steps get 8 frames.
    e2->RunFrames(steps + 1, 0.016f);
    EXPECT_TRUE(enter2.gameObject().activeSelf());
  }
}

TEST_F(LoadingManagerTest, ALoadReadyOnTheFirstCheckIsReadyInTheSameFrame) {
  // With nothing to build, the load is ready inside StartLoading, and the checks below pass
  // without a single tick.
  gameSteps = 0;
  BuildMenu();
  Open();
  lm->StartLoading();
  EXPECT_EQ(bar->fillAmount, 1.0f);
  EXPECT_FALSE(frame->activeSelf());
  EXPECT_FALSE(loadingText->activeSelf());
  EXPECT_TRUE(enter->gameObject().activeSelf());
}

TEST_F(LoadingManagerTest, TappingEnterTwiceEntersTheGameOnce) {
  int builds = 0;
  te->scenes().Register("Counted", [&builds](SceneBuild& b) {
    ++builds;
    b.Step([&b] { b.CreateObject("Game Part"); });
  });
  BuildMenu();
  // Set before Open, while the manager has not started yet.
  lm->sceneName = "Counted";
  Open();
  lm->StartLoading();
  te->RunFrames(3, 0.016f);
  ASSERT_TRUE(enter->gameObject().activeSelf());
  EXPECT_EQ(enter->onClick.listenerCount(), 1);
  EXPECT_TRUE(ui.Click(*enter));
  // No frame runs between the two clicks, so the second arrives while the menu and its button
  // still exist.
  EXPECT_TRUE(ui.Click(*enter));
  te->Tick(0.016f);
  EXPECT_EQ(te->scenes().activeScene().name(), "Counted");
  EXPECT_EQ(builds, 1);
  // From here on `lm`, `enter` and the other menu pointers refer to destroyed objects and must not
  // be used.
  EXPECT_EQ(te->FindObjectsOfType<LoadingManager>().size(), 0u);  // the menu is gone
  // Extra frames give a second load, had one been queued, time to show up in `builds`.
  te->RunFrames(5, 0.016f);
  EXPECT_EQ(te->scenes().activeScene().name(), "Counted");
  EXPECT_EQ(builds, 1);
}

TEST_F(LoadingManagerTest, AMissingSceneIsLoggedAndTheScreenStays) {
  BuildMenu();
  lm->sceneName = "Nowhere";
  Open();
  lm->StartLoading();
  te->RunFrames(3, 0.016f);
  EXPECT_FALSE(enter->gameObject().activeSelf());
  // Three frames passed but only one line appeared, so the failure is not reported again each
  // frame.
  ASSERT_EQ(te.logLines.size(), 1u);
  EXPECT_NE(te.logLines[0].find("Nowhere"), std::string::npos);
}

}  // namespace
}  // namespace mm
