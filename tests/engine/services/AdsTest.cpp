/*
 * Drives the local advert service through simulated frames and checks its states in order:
 * initialise, preload, loaded, shown, closed. Each step needs the one before it, and the delays
 * between them pass only while frames run, so the tests alternate calls with Run. Taps go through
 * the real UI service to show which of the advert and the game receives them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/services/ads/LocalAds.h"
#include "engine/services/ui/UiService.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

namespace AdType = platform::AdType;
namespace ShowStyle = platform::ShowStyle;

class AdsTest : public ::testing::Test {
 protected:
  // The settings come in as a parameter so that a derived fixture can change them before the
  // service is installed. Members are initialised in declaration order: engine, then UI, then
  // adverts.
  explicit AdsTest(AdsSettings s = Settings())
      : ui(InstallUi(t.engine)), ads(InstallAds(t.engine, s)) {}
  // A fill rate of 1 makes every request succeed, and the fixed seed keeps runs repeatable.
  static AdsSettings Settings() {
    AdsSettings s;
    s.initDelay = 0.5f;
    s.fillDelay = 2;
    s.fillRate = 1;
    s.seed = 7;
    s.seeded = true;
    return s;
  }
  // Runs 50 frames per simulated second. Adding 0.5 rounds to the nearest frame, since 0.48 * 50
  // may come out just under 24 and would be cut to 23.
  void Run(float seconds) { t.engine.RunFrames(static_cast<int>(seconds * 50 + 0.5f), 0.02f); }
  test::TestEngine t;
  UiService& ui;
  LocalAds& ads;
};

TEST_F(AdsTest, InitialisedEventComesFromAFrameOnTheMainThread) {
  int calls = 0;
  std::thread::id where;
  ads.AddInitializedHandler([&] {
    ++calls;
    where = std::this_thread::get_id();
  });
  ads.Initialize("app-key", AdType::Interstitial | AdType::RewardedVideo);
  EXPECT_EQ(calls, 0);  // never inside the call
  // 24 frames make 0.48 s, just short of the 0.5 s delay; the single frame run below completes it.
  Run(0.48f);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(ads.IsInitialized());
  Run(0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_TRUE(ads.IsInitialized());
  Run(2);
  EXPECT_EQ(calls, 1);                              // once
  ads.Initialize("app-key", AdType::Interstitial);  // a second start is ignored
  Run(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(AdsTest, InitialisationCountsRealTimeAlsoWhilePaused) {
  // At time scale 0 game time stands still, so a delay counted in game time would never end.
  t.engine.SetTimeScale(0);
  ads.Initialize("app-key", AdType::Interstitial);
  Run(0.6f);
  EXPECT_TRUE(ads.IsInitialized());
}

TEST_F(AdsTest, HandlerOfADestroyedOwnerIsNotCalled) {
  GameObject& o = t.engine.CreateObject("Startup");
  int calls = 0;
  ads.AddInitializedHandler([&] { ++calls; }, &o);
  int kept = 0;
  int id = ads.AddInitializedHandler([&] { ++kept; });
  ads.RemoveInitializedHandler(id);
  // Two ways to drop a handler are covered: the first goes with its owner, the second was removed
  // by its id. Both happen before initialisation, so neither may be called.
  t.engine.Destroy(&o);
  ads.Initialize("app-key", AdType::Interstitial);
  Run(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(kept, 0);
}

TEST_F(AdsTest, PreloadFillsAfterTheFillDelay) {
  ads.Preload(AdType::Interstitial);  // before initialisation: nothing
  ads.Initialize("app-key", AdType::Interstitial | AdType::RewardedVideo);
  Run(0.5f);
  ASSERT_TRUE(ads.IsInitialized());
  // Three seconds is longer than the fill delay of 2, so a request kept from before initialisation
  // would have filled by now.
  Run(3);
  EXPECT_FALSE(ads.IsLoaded(AdType::Interstitial));  // never asked for since

  ads.Preload(AdType::Interstitial);
  ads.Preload(AdType::RewardedVideo);
  // 1.9 s is 95 frames, short of the fill delay; six more bring it to 2.02 s.
  Run(1.9f);
  EXPECT_FALSE(ads.IsLoaded(AdType::Interstitial));
  Run(0.12f);
  EXPECT_TRUE(ads.IsLoaded(AdType::Interstitial));
  EXPECT_TRUE(ads.IsLoaded(AdType::RewardedVideo));
}

TEST_F(AdsTest, TypesLeftOutOfInitialisationNeverLoad) {
  ads.Initialize("app-key", AdType::Interstitial);
  Run(0.5f);
  ads.Preload(AdType::RewardedVideo);
  Run(3);
  EXPECT_FALSE(ads.IsLoaded(AdType::RewardedVideo));
}

TEST_F(AdsTest, ShowWithNothingLoadedDoesNothing) {
  ads.Initialize("app-key", AdType::Interstitial);
  Run(1);
  EXPECT_FALSE(ads.Show(ShowStyle::Interstitial));
  EXPECT_FALSE(ads.IsShowing());
  EXPECT_EQ(ads.advertPanel(), nullptr);
  EXPECT_EQ(t.engine.Find("Advertisement"), nullptr);
}

TEST_F(AdsTest, InterstitialCoversTheScreenUntilClosedAndPausesNothing) {
  GameObject& canvas = t.engine.CreateObject("Game UI");
  canvas.AddComponent<platform::Canvas>().sortingOrder = 100;
  GameObject& pause = t.engine.CreateObject("Pause", &canvas.transform());
  // The pause button is stretched over its whole canvas, so a tap in the middle that gets past the
  // advert is counted.
  pause.AddComponent<platform::RectTransform>().SetStretch();
  pause.AddComponent<platform::Image>();
  int paused = 0;
  pause.AddComponent<platform::Button>().onClick.AddListener([&] { ++paused; });

  ads.Initialize("app-key", AdType::Interstitial);
  Run(0.5f);
  ads.Preload(AdType::Interstitial);
  Run(2.1f);
  ASSERT_TRUE(ads.IsLoaded(AdType::Interstitial));
  EXPECT_TRUE(ads.Show(ShowStyle::Interstitial));
  EXPECT_TRUE(ads.IsShowing());
  EXPECT_FALSE(ads.IsLoaded(AdType::Interstitial));  // used up
  EXPECT_FLOAT_EQ(t.engine.timeScale(), 1);
  EXPECT_FALSE(ads.Show(ShowStyle::Interstitial));

  ui.Tap({640, 360});  // the advert takes taps meant for the game
  EXPECT_EQ(paused, 0);
  ui.Tap({1220, 660});  // its close button, top right
  EXPECT_FALSE(ads.IsShowing());
  // The closed advert's objects leave the scene at the end of a frame, so a tick has to pass
  // before looking for them.
  t.engine.Tick(0.02f);
  EXPECT_EQ(t.engine.Find("Advertisement"), nullptr);
  ui.Tap({640, 360});
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(ads.shownCount(), 1);
}

TEST_F(AdsTest, ApplicationKeyIsNeverLogged) {
  ads.Initialize("", AdType::Interstitial);  // no key: off, one line
  ASSERT_EQ(t.logLines.size(), 1u);
  Run(1);
  EXPECT_FALSE(ads.IsInitialized());
  ads.Initialize("sk-live-0123456789", AdType::Interstitial);
  Run(1);
  EXPECT_TRUE(ads.IsInitialized());
  // Searching for the digits alone also catches a line that logs only the tail of the key.
  for (auto& l : t.logLines) EXPECT_EQ(l.find("0123456789"), std::string::npos) << l;
}

TEST_F(AdsTest, FillDrawsLeaveTheGamesGeneratorAlone) {
  ads.Initialize("app-key", AdType::Interstitial | AdType::RewardedVideo);
  Run(0.5f);
  ads.Preload(AdType::Interstitial | AdType::RewardedVideo);
  Run(2.1f);
  test::TestEngine fresh;
  // A fresh engine supplies the first number of an unused generator. The two agree only if neither
  // fill request drew from the game's own.
  EXPECT_EQ(t.engine.random().NextU32(), fresh.engine.random().NextU32());
}

class AdsNoFillTest : public AdsTest {
 protected:
  // Static because it runs before the base class is constructed. Only the fill rate differs from
  // the usual settings.
  static AdsSettings NoFill() {
    AdsSettings s = Settings();
    s.fillRate = 0;
    return s;
  }
  AdsNoFillTest() : AdsTest(NoFill()) {}
};

TEST_F(AdsNoFillTest, RequestThatDoesNotFillLeavesNothingLoaded) {
  ads.Initialize("app-key", AdType::Interstitial);
  Run(0.5f);
  ads.Preload(AdType::Interstitial);
  // Five seconds is well past the fill delay, so the request has been decided and not merely left
  // waiting.
  Run(5);
  EXPECT_FALSE(ads.IsLoaded(AdType::Interstitial));
  EXPECT_FALSE(ads.Show(ShowStyle::Interstitial));
}

}  // namespace
}  // namespace mm
