// The start-up scene's sequence: frame cap, advertising start, and the move to the menu by
// the ready report or the 5-second fallback; the interstitial and the analytics event.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Engine.h"
#include "frontend/AnalyticsInit.h"
#include "frontend/BellwickInit.h"
#include "frontend/FrontendTestSupport.h"
#include "frontend/ShowADS.h"
#include "platform/Analytics.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using Ready = test::ScriptedAds::Ready;
constexpr float kDt = 0.1f;

class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest()
      : ads(te->AddService<platform::Ads>(
            std::make_unique<test::ScriptedAds>(te.engine, journal))) {
    te->scenes().Register("Boot", [this](SceneBuild& b) {
      boot = &b.CreateObject("Init").AddComponent<BellwickInit>();
      boot->appKeyAndroid = "key-from-settings";
    });
    // The menu's builder runs when its load starts: that is the moment the journal notes.
    te->scenes().Register("Menu", [this](SceneBuild& b) {
      journal.push_back("menu load");
      b.CreateObject("Menu Root");
    });
  }
  void Boot() { ASSERT_TRUE(te->scenes().LoadSceneImmediate("Boot")); }
  int MenuLoads() const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), "menu load"));
  }

  std::vector<std::string> journal;
  test::TestEngine te;
  test::ScriptedAds& ads;
  BellwickInit* boot = nullptr;
};

TEST_F(StartUpTest, CapsTheFrameRateAndStartsAdvertsForBothTypesWithTheSetKey) {
  Boot();
  EXPECT_EQ(te->targetFrameRate(), 120);
  EXPECT_EQ(ads.lastKey, "key-from-settings");
  EXPECT_EQ(ads.lastTypes, 5);
  EXPECT_TRUE(te.logLines.empty());
}

TEST_F(StartUpTest, ReadyAfterTwoSecondsPreloadsThenLoadsTheMenuAtOnceAndTheFallbackNeverRuns) {
  ads.ready = Ready::After;
  ads.readyAfter = 2;
  Boot();
  te->RunFrames(19, kDt);
  EXPECT_EQ(MenuLoads(), 0);
  EXPECT_FALSE(boot->initialized);
  te->Tick(kDt);  // 2 s
  EXPECT_TRUE(boot->initialized);
  EXPECT_EQ(journal, (std::vector<std::string>{"initialize", "ready", "preload 1", "preload 4",
                                               "menu load"}));
  EXPECT_FALSE(boot->IsInvoking(BellwickInit::kFallbackCall));
  te->RunFrames(60, kDt);
  EXPECT_EQ(MenuLoads(), 1);
  EXPECT_EQ(te->scenes().activeScene().name(), "Menu");
}

TEST_F(StartUpTest, WithoutAReadyReportTheMenuLoadsOnceFiveSecondsAfterStartUp) {
  Boot();
  te->RunFrames(49, kDt);
  EXPECT_EQ(MenuLoads(), 0);
  te->Tick(kDt);  // 5 s
  EXPECT_EQ(MenuLoads(), 1);
  te->RunFrames(100, kDt);
  EXPECT_EQ(MenuLoads(), 1);
  EXPECT_EQ(te->scenes().activeScene().name(), "Menu");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "preload 1"), 0);
}

TEST_F(StartUpTest, AReadyReportDuringInitialisationLoadsOnceAndTheFallbackFindsItReady) {
  ads.ready = Ready::DuringInitialize;
  Boot();
  EXPECT_TRUE(boot->initialized);
  EXPECT_EQ(MenuLoads(), 1);
  // The fallback was scheduled after the report; it runs and does nothing.
  EXPECT_TRUE(boot->IsInvoking(BellwickInit::kFallbackCall));
  boot->LoadMenuIfNotInitialized();
  EXPECT_EQ(MenuLoads(), 1);
  te->RunFrames(80, kDt);
  EXPECT_EQ(MenuLoads(), 1);
}

// The open point: a report that comes after the fallback started the load adds no second
// load of the menu; the adverts are still pre-loaded.
TEST_F(StartUpTest, ALateReadyReportAfterTheFallbackDoesNotLoadTheMenuAgain) {
  Boot();
  boot->LoadMenuIfNotInitialized();  // as the fallback would
  EXPECT_EQ(MenuLoads(), 1);
  ads.Report();  // before the menu replaced the start-up scene
  EXPECT_EQ(MenuLoads(), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "preload 1"), 1);
  te->RunFrames(3, kDt);
  EXPECT_EQ(te->scenes().activeScene().name(), "Menu");
}

TEST_F(StartUpTest, TheFrameRateCapOutlivesTheStartUpScene) {
  Boot();
  te->RunFrames(60, kDt);
  ASSERT_EQ(te->scenes().activeScene().name(), "Menu");
  EXPECT_EQ(te->FindFirstObjectOfType<BellwickInit>(), nullptr);
  EXPECT_EQ(te->targetFrameRate(), 120);
  // A report after the start-up scene is gone reaches nobody.
  ads.Report();
  te->RunFrames(3, kDt);
  EXPECT_EQ(MenuLoads(), 1);
}

TEST_F(StartUpTest, ShowAdsShowsALoadedInterstitialOnlyAndTriesOnce) {
  GameObject& a = te->CreateObject("Ad");
  a.AddComponent<ShowADS>();
  EXPECT_EQ(ads.shows, 0);  // nothing loaded yet
  ads.loaded = platform::AdType::Interstitial;
  te->RunFrames(5, kDt);
  EXPECT_EQ(ads.shows, 0);  // it does not try again
  te->CreateObject("Ad 2").AddComponent<ShowADS>();
  EXPECT_EQ(ads.shows, 1);
  // A rewarded video alone is not an interstitial.
  ads.loaded = platform::AdType::RewardedVideo;
  te->CreateObject("Ad 3").AddComponent<ShowADS>();
  EXPECT_EQ(ads.shows, 1);
}

class RecordingAnalytics : public Service, public platform::Analytics {
 public:
  explicit RecordingAnalytics(std::vector<std::string>& j) : journal(j) {}
  void Initialize() override {
    journal.push_back("analytics init");
    init_ = true;
  }
  bool IsInitialized() const override { return init_; }
  void NewDesignEvent(std::string_view n) override { journal.push_back("event " + std::string(n)); }
  void NewDesignEvent(std::string_view n, float) override {
    journal.push_back("event+value " + std::string(n));
  }
  std::vector<std::string>& journal;
  bool init_ = false;
};

TEST_F(StartUpTest, AnalyticsStartsThenSendsTheOneDesignEvent) {
  te->AddService<platform::Analytics>(std::make_unique<RecordingAnalytics>(journal));
  te->CreateObject("Analytics").AddComponent<AnalyticsInit>();
  EXPECT_EQ(journal, (std::vector<std::string>{"analytics init", "event test_event"}));
}

}  // namespace
}  // namespace mm
