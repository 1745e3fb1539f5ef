// The game as a player goes through it, headless with every service: the start-up card,
// the menu, a new game behind the loading screen, a drive, the pause menu, back to the
// menu and on with the stored run; settings, Escape and Quit along the way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "car/CarDistanceTracker.h"
#include "car/CarEnterExit.h"
#include "car/FuelSystems.h"
#include "car/OilSystems.h"
#include "core/Engine.h"
#include "engine/services/ads/LocalAds.h"
#include "engine/services/input/InputService.h"
#include "engine/store/StoreService.h"
#include "frontend/BellwickInit.h"
#include "frontend/LoadingManager.h"
#include "frontend/NimbraFogSyncronizer.h"
#include "frontend/PauseGame.h"
#include "frontend/SettingManager.h"
#include "frontend/ShowADS.h"
#include "frontend/ShowTimeNimbra.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"
#include "platform/Store.h"
#include "platform/Translation.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"
#include "player/PlayerHealthSystems.h"
#include "scenes/CursorPanel.h"
#include "scenes/GameScenes.h"
#include "scenes/GameSetup.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class FrontEndFlowTest : public ::testing::Test {
 protected:
  void Start(const std::string& scene = "") {
    GameOptions opts;
    opts.dataDir = dir.path();
    opts.scene = scene;
    opts.seed = 11;
    opts.seeded = true;
    std::string error;
    ASSERT_TRUE(SetUpGame(engine.engine, opts, error)) << error;
    ui = engine->Get<platform::Ui>();
    input = engine->Get<InputService>();
    store = engine->Get<platform::Store>();
  }
  void Run(int frames) { engine->RunFrames(frames, kDt); }
  // Frames until `done` holds, at most `limit`; false when it never did.
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine->Tick(kDt);
    }
    return done();
  }
  std::string Scene() { return engine.engine.scenes().activeScene().name(); }
  // An on-screen button of the active scene by object name, clicked as a tap would.
  bool Click(const char* name) {
    GameObject* o = engine->Find(name);
    if (!o) return false;
    auto* s = o->GetComponent<platform::Selectable>();
    return s && ui->Click(*s);
  }
  // Through the loading screen: the enter button once the load is ready, then the game.
  void EnterGame() {
    ASSERT_TRUE(RunUntil([&] { return engine->Find("Enter Button") != nullptr; }, 120));
    ASSERT_TRUE(Click("Enter Button"));
    ASSERT_TRUE(RunUntil([&] { return Scene() == scenes::kGameScene; }, 5));
    Run(2);
  }
  LoadingManager* Menu() { return engine->FindFirstObjectOfType<LoadingManager>(); }
  // In the car, whether the scene starts the player in it or on foot beside it.
  CarEnterExit* GetIn() {
    auto* car = engine->FindFirstObjectOfType<CarEnterExit>();
    if (car && !car->carCamera->activeInHierarchy()) car->EnterCar();
    return car;
  }

  test::TempDir dir;
  test::TestEngine engine{99};
  platform::Ui* ui = nullptr;
  InputService* input = nullptr;
  platform::Store* store = nullptr;
};

TEST_F(FrontEndFlowTest, StartUpMenuNewGameDrivePauseMenuAndContinueWithTheStoredRun) {
  Start();
  EXPECT_EQ(Scene(), scenes::kStartUpScene);
  EXPECT_NE(engine->FindFirstObjectOfType<BellwickInit>(), nullptr);
  EXPECT_EQ(engine->targetFrameRate(), 120);

  // The advertising service reports ready within a second; the menu follows.
  ASSERT_TRUE(RunUntil([&] { return Scene() == scenes::kMenuScene; }, 6 * 60));
  ASSERT_NE(Menu(), nullptr);
  EXPECT_NE(Menu()->gameObject().GetComponent<CursorPanel>(), nullptr);  // the pointer is free
  EXPECT_FALSE(Menu()->buttonContinue->activeSelf());                    // nothing stored yet
  EXPECT_EQ(engine->Find("Continue Button"), nullptr);

  ASSERT_TRUE(Click("New Game Button"));
  EXPECT_TRUE(Menu()->panelLoading->activeSelf());
  EXPECT_FALSE(Menu()->panelMenu->activeSelf());
  EnterGame();
  EXPECT_EQ(engine->FindFirstObjectOfType<LoadingManager>(), nullptr);

  // Drive until the odometer has stored the distance (every 10 s of running engine).
  CarEnterExit* car = GetIn();
  ASSERT_NE(car, nullptr);
  auto* vc = car->gameObject().GetComponent<platform::VehicleController>();
  ASSERT_TRUE(ui->Click(*car->startStopEngine));
  input->SetAxis("Throttle", 1);
  ASSERT_TRUE(RunUntil([&] { return store->HasKey("PlayerDistance"); }, 15 * 60));
  EXPECT_TRUE(vc->engineRunning());
  Run(60);
  input->SetAxis("Throttle", 0);

  // Pause: the menu shows and time stands still.
  ASSERT_TRUE(Click("Pause Button"));
  EXPECT_EQ(engine->timeScale(), 0.0f);
  ASSERT_NE(engine->Find("Pause Menu"), nullptr);
  auto* odometer = engine->FindFirstObjectOfType<CarDistanceTracker>();
  const float km = odometer->totalDistance();
  EXPECT_GT(km, 0.05f);
  const float fuel = vc->fuelLevel;
  const float oil = engine->FindFirstObjectOfType<OilSystems>()->currentOilLevel;
  Run(30);
  EXPECT_EQ(odometer->totalDistance(), km);

  // To the menu: the game scene keeps what it holds as it goes, and time runs again.
  ASSERT_TRUE(Click("Menu Button"));
  ASSERT_TRUE(RunUntil([&] { return Scene() == scenes::kMenuScene; }, 30));
  EXPECT_EQ(engine->timeScale(), 1.0f);
  EXPECT_EQ(store->GetFloat("PlayerDistance", -1), km);
  EXPECT_EQ(store->GetFloat("CurrentFuel", -1), fuel);
  EXPECT_EQ(store->GetFloat("CurrentOil", -1), oil);
  ASSERT_NE(Menu(), nullptr);
  EXPECT_TRUE(Menu()->buttonContinue->activeSelf());

  // Continue: the run goes on where it stopped.
  ASSERT_TRUE(Click("Continue Button"));
  EnterGame();
  car = GetIn();
  vc = car->gameObject().GetComponent<platform::VehicleController>();
  EXPECT_EQ(engine->FindFirstObjectOfType<CarDistanceTracker>()->totalDistance(), km);
  EXPECT_EQ(vc->fuelLevel, fuel);
  EXPECT_EQ(engine->FindFirstObjectOfType<OilSystems>()->currentOilLevel, oil);
  EXPECT_EQ(engine->timeScale(), 1.0f);
}

TEST_F(FrontEndFlowTest, NewGameAfterARunStartsFromNothing) {
  Start(scenes::kMenuScene);
  store->SetFloat("PlayerDistance", 250);
  store->SetFloat("CurrentOil", 3);
  store->Save();
  ASSERT_TRUE(engine->scenes().LoadSceneImmediate(scenes::kMenuScene));
  ASSERT_TRUE(Menu()->buttonContinue->activeSelf());
  ASSERT_TRUE(Click("New Game Button"));
  EnterGame();
  EXPECT_EQ(engine->FindFirstObjectOfType<CarDistanceTracker>()->totalDistance(), 0.0f);
  EXPECT_EQ(engine->FindFirstObjectOfType<OilSystems>()->currentOilLevel, 100.0f);
}

TEST_F(FrontEndFlowTest, QuitInThePauseMenuEndsThroughTheQuitHooksAndKeepsTheRun) {
  Start(scenes::kGameScene);
  CarEnterExit* car = GetIn();
  ASSERT_TRUE(ui->Click(*car->startStopEngine));
  input->SetAxis("Throttle", 1);
  Run(4 * 60);
  ASSERT_TRUE(Click("Pause Button"));
  const float km = engine->FindFirstObjectOfType<CarDistanceTracker>()->totalDistance();
  EXPECT_GT(km, 0.0f);
  ASSERT_TRUE(Click("Pause Quit Button"));
  EXPECT_FALSE(engine->quitting());  // not from inside its own click
  engine->Tick(kDt);
  EXPECT_TRUE(engine->quitting());
  // What the player drove is on disk.
  test::TestEngine reader;
  auto& disk = InstallStore(reader.engine, dir.path());
  EXPECT_EQ(disk.GetFloat("PlayerDistance", -1), km);
}

TEST_F(FrontEndFlowTest, QuitInTheMenuEndsTheGame) {
  Start(scenes::kMenuScene);
  ASSERT_TRUE(Click("Quit Button"));
  engine->Tick(kDt);
  EXPECT_TRUE(engine->quitting());
}

TEST_F(FrontEndFlowTest, EscapeWorksThePauseButtonAndClosesTheSettingsPanel) {
  Start(scenes::kGameScene);
  auto press = [&] {
    input->SetButton("Pause", true);
    engine->Tick(kDt);
    input->SetButton("Pause", false);
    engine->Tick(kDt);
  };
  press();
  EXPECT_EQ(engine->timeScale(), 0.0f);
  ASSERT_NE(engine->Find("Pause Menu"), nullptr);
  // The desktop frees the pointer for it.
  EXPECT_NE(engine->Find("Pause Menu")->GetComponent<CursorPanel>(), nullptr);
  ASSERT_TRUE(Click("Pause Settings Button"));
  ASSERT_NE(engine->Find("Settings Panel"), nullptr);
  press();  // closes the settings, still paused
  EXPECT_EQ(engine->Find("Settings Panel"), nullptr);
  EXPECT_NE(engine->Find("Pause Menu"), nullptr);
  EXPECT_EQ(engine->timeScale(), 0.0f);
  press();  // resumes
  EXPECT_EQ(engine->Find("Pause Menu"), nullptr);
  EXPECT_EQ(engine->timeScale(), 1.0f);
  ASSERT_TRUE(Click("Pause Button"));
  ASSERT_TRUE(Click("Resume Button"));
  EXPECT_EQ(engine->timeScale(), 1.0f);
}

TEST_F(FrontEndFlowTest, SettingsFromTheMenuChangeTheQualityAndTheGameKeepsThem) {
  Start(scenes::kMenuScene);
  auto* r = engine->Get<platform::Rendering>();
  EXPECT_EQ(r->qualityLevel(), 1);
  ASSERT_TRUE(Click("Settings Button"));
  ASSERT_TRUE(Click("High Quality"));
  EXPECT_EQ(r->qualityLevel(), 2);
  EXPECT_EQ(store->GetInt("GraphicsQuality", -1), 2);
  auto* sm = engine->FindFirstObjectOfType<SettingManager>();
  ASSERT_NE(sm, nullptr);
  ASSERT_TRUE(sm->volumeProfile);
  EXPECT_TRUE(sm->volumeProfile->effects.front()->active);
  ASSERT_TRUE(Click("Low Quality"));
  EXPECT_EQ(r->qualityLevel(), 0);
  EXPECT_FALSE(sm->volumeProfile->effects.front()->active);
  ASSERT_TRUE(Click("Settings Back"));
  EXPECT_EQ(engine->Find("Settings Panel"), nullptr);

  // The game scene's own settings panel reads the stored level when it comes alive.
  ASSERT_TRUE(Click("Continue Button") || Click("New Game Button"));
  ASSERT_TRUE(RunUntil([&] { return engine->Find("Enter Button") != nullptr; }, 120));
  // A new game erased the stored level: the game comes up at medium again.
  ASSERT_TRUE(Click("Enter Button"));
  ASSERT_TRUE(RunUntil([&] { return Scene() == scenes::kGameScene; }, 5));
  EXPECT_EQ(r->qualityLevel(), 1);
  ASSERT_TRUE(Click("Pause Button"));
  ASSERT_TRUE(Click("Pause Settings Button"));
  ASSERT_TRUE(Click("High Quality"));
  EXPECT_EQ(r->qualityLevel(), 2);
}

TEST_F(FrontEndFlowTest, TheGameShowsTheClockAndTintsTheFogByTheSky) {
  Start(scenes::kGameScene);
  Run(2);
  auto* sky = engine->FindFirstObjectOfType<platform::SkyCore>();
  auto* clock = engine->FindFirstObjectOfType<ShowTimeNimbra>();
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(clock, nullptr);
  ASSERT_NE(engine->FindFirstObjectOfType<NimbraFogSyncronizer>(), nullptr);
  sky->SetTimeline(7.5f);
  Run(1);
  EXPECT_EQ(clock->textTime->text.substr(0, 4), "07:3");
  // Night haze is dark, so the horizon shows no bright band; noon haze is light.
  sky->SetTimeline(1);
  Run(1);
  const Color night = engine->Get<platform::Rendering>()->renderSettings().fogColor;
  sky->SetTimeline(12);
  Run(1);
  const Color noon = engine->Get<platform::Rendering>()->renderSettings().fogColor;
  EXPECT_LT(night.r + night.g + night.b, 0.4f);
  EXPECT_GT(noon.r + noon.g + noon.b, 1.8f);
}

// The interstitial waits for the end of a run: it is on the lose panel, not on the menu.
TEST_F(FrontEndFlowTest, AnInterstitialShowsWhenTheRunIsLostAndNotBefore) {
  AdsSettings always;
  always.fillRate = 1;
  always.seeded = true;
  auto& ads = InstallAds(engine.engine, always);
  Start();
  ASSERT_TRUE(RunUntil([&] { return Scene() == scenes::kMenuScene; }, 6 * 60));
  ASSERT_TRUE(RunUntil([&] { return ads.IsLoaded(platform::AdType::Interstitial); }, 4 * 60));
  ASSERT_TRUE(Click("New Game Button"));
  EnterGame();
  EXPECT_EQ(ads.shownCount(), 0);
  auto placed = engine->FindObjectsOfType<ShowADS>(/*includeInactive=*/true);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->gameObject().name, "Lose Panel");
  auto* health = engine->FindObjectsOfType<PlayerHealthSystems>(true).front();
  health->healthPlayer = 0;
  ASSERT_TRUE(RunUntil([&] { return ads.shownCount() == 1; }, 30));
  EXPECT_NE(ads.advertPanel(), nullptr);
}

TEST_F(FrontEndFlowTest, MenuTextsGoThroughTheTranslation) {
  Start(scenes::kStartUpScene);
  ASSERT_TRUE(engine->Get<platform::Translation>()->SetLanguage("Russian"));
  ASSERT_TRUE(engine->scenes().LoadSceneImmediate(scenes::kMenuScene));
  GameObject* label = engine->Find("New Game Button");
  ASSERT_NE(label, nullptr);
  auto* text = label->GetComponentInChildren<platform::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "НОВАЯ ИГРА");
}

}  // namespace
}  // namespace mm
