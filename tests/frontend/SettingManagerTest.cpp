// The settings panel: stored volume and quality applied at creation, the exclusive toggle
// group with its re-entrant handlers, the high-quality profile, and every change stored.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "engine/services/audio/AudioMixer.h"
#include "engine/services/rendering/RenderingService.h"
#include "engine/services/ui/UiService.h"
#include "frontend/FrontendTestSupport.h"
#include "frontend/SettingManager.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Slider;
using platform::Toggle;

// Holds the services, the volume profile and the pieces of one panel. The profile belongs to the
// fixture, so its effect states carry over when a test builds a second panel.
class SettingManagerTest : public ::testing::Test {
 protected:
  // The services are bound as references, so they must be installed in the initializer list, after
  // te, which is declared first.
  SettingManagerTest()
      : store(test::InstallCountingStore(te.engine)),
        audio(InstallAudio(te.engine)),
        rendering(InstallRendering(te.engine)),
        ui(InstallUi(te.engine)) {
    profile->Add("Bloom");
    profile->Add("Vignette");
  }

  // The panel as a scene lays it out: the manager on an active object, the panel hidden.
  void Build() {
    root = &te->CreateObject("Settings");
    // Inactive while it is wired up: the manager's creation waits for SetActive(true) at the end,
    // when the slider, toggles and profile are all in place. Without this it would start with null
    // fields.
    root->SetActive(false);
    GameObject& panel = te->CreateObject("Settings Panel", &root->transform());
    panel.SetActive(false);
    slider = &te->CreateObject("Volume", &panel.transform()).AddComponent<Slider>();
    // The index is the quality level: 0 is low, 1 medium, 2 high.
    for (int i = 0; i < 3; ++i)
      toggles[i] = &te->CreateObject("Quality", &panel.transform()).AddComponent<Toggle>();
    sm = &root->AddComponent<SettingManager>();
    sm->volumeSlider = slider;
    sm->lowQualityToggle = toggles[0];
    sm->mediumQualityToggle = toggles[1];
    sm->highQualityToggle = toggles[2];
    sm->volumeProfile = profile;
    root->SetActive(true);
  }
  std::vector<bool> States() const {
    return {toggles[0]->isOn(), toggles[1]->isOn(), toggles[2]->isOn()};
  }
  // Not the opposite of EffectsOff: if only one of the two effects were switched, both functions
  // would return false, so a half-applied profile fails either check.
  bool EffectsOn() const { return profile->effects[0]->active && profile->effects[1]->active; }
  bool EffectsOff() const { return !profile->effects[0]->active && !profile->effects[1]->active; }

  test::TestEngine te;
  test::CountingStore& store;
  AudioMixer& audio;
  RenderingService& rendering;
  UiService& ui;
  platform::ProfileRef profile = std::make_shared<platform::Profile>("High Quality");
  GameObject* root = nullptr;
  Slider* slider = nullptr;
  Toggle* toggles[3] = {};
  SettingManager* sm = nullptr;
};

TEST_F(SettingManagerTest, NothingStoredGivesFullVolumeAndMediumAndStoresNothing) {
  // Volume 0.2 and level 0 differ from the defaults, so the checks below prove that the defaults
  // were applied and were not simply there already.
  audio.SetListenerVolume(0.2f);
  rendering.SetQualityLevel(0);
  Build();
  EXPECT_EQ(audio.listenerVolume(), 1.0f);
  EXPECT_EQ(slider->value(), 1.0f);
  EXPECT_EQ(sm->currentQualityLevel, 1);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(EffectsOff());
  EXPECT_EQ(rendering.qualityLevel(), 1);
  // Setting the slider and toggles to their starting state must not count as a change by the
  // player, so nothing may be written.
  EXPECT_EQ(store.writes, 0);
  EXPECT_EQ(store.saves, 0);
}

TEST_F(SettingManagerTest, StoredValuesAreApplied) {
  store.SetFloat("MasterVolume", 0.25f);
  store.SetInt("GraphicsQuality", 2);
  // The two Set calls above are writes as well, so the count is taken here and must not grow while
  // the panel is built.
  const int writes = store.writes;
  Build();
  EXPECT_EQ(audio.listenerVolume(), 0.25f);
  EXPECT_EQ(slider->value(), 0.25f);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(EffectsOn());
  EXPECT_EQ(rendering.qualityLevel(), 2);
  EXPECT_EQ(store.writes, writes);
}

TEST_F(SettingManagerTest, SwitchingHighOnTurnsMediumOffAndTheEffectsOnAndStoresTwo) {
  Build();
  // The toggles' parent is the panel, which Build leaves hidden; it is shown here so that the tap
  // can go through the UI service.
  toggles[2]->gameObject().parentObject()->SetActive(true);
  ASSERT_TRUE(ui.Click(*toggles[2]));
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(sm->currentQualityLevel, 2);
  EXPECT_TRUE(EffectsOn());
  EXPECT_EQ(rendering.qualityLevel(), 2);
  EXPECT_EQ(store.GetInt("GraphicsQuality", -1), 2);
  // Switching high on also switches medium off, which is a second toggle change. Only the level
  // that was chosen may be stored, hence one write and one save.
  EXPECT_EQ(store.writes, 1);
  EXPECT_EQ(store.saves, 1);
}

TEST_F(SettingManagerTest, LowOrMediumTurnTheEffectsOff) {
  store.SetInt("GraphicsQuality", 2);
  Build();
  ASSERT_TRUE(EffectsOn());
  toggles[0]->SetIsOn(true);
  EXPECT_TRUE(EffectsOff());
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(rendering.qualityLevel(), 0);
  // High goes on first so that the effects are active again; otherwise the check after medium
  // would pass on what low had already done.
  toggles[2]->SetIsOn(true);
  toggles[1]->SetIsOn(true);
  EXPECT_TRUE(EffectsOff());
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(store.GetInt("GraphicsQuality", -1), 1);
}

TEST_F(SettingManagerTest, TappingTheToggleThatIsOnLeavesItOnAndStoresTheLevelAgain) {
  Build();
  const int saves = store.saves;
  // The group must never be left without a choice, so the manager switches medium back on. That
  // still counts as choosing level 1, which explains the extra save.
  toggles[1]->SetIsOn(false);  // what a tap on it does
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(store.GetInt("GraphicsQuality", -1), 1);
  EXPECT_EQ(store.saves, saves + 1);
  EXPECT_EQ(rendering.qualityLevel(), 1);
}

TEST_F(SettingManagerTest, EverySliderChangeStoresAndSavesOnce) {
  Build();
  slider->SetValue(0.5f);
  EXPECT_EQ(audio.listenerVolume(), 0.5f);
  EXPECT_EQ(store.GetFloat("MasterVolume", -1), 0.5f);
  EXPECT_EQ(store.saves, 1);
  slider->SetValue(0.2f);
  slider->SetValue(0.2f);  // no change, no handler
  // One save for 0.5 and one for the first 0.2; the repeated 0.2 adds none, which makes two.
  EXPECT_EQ(store.saves, 2);
  EXPECT_EQ(store.writes, 2);
}

TEST_F(SettingManagerTest, AfterANewGameErasesTheKeysTheNextPanelAppliesTheDefaults) {
  store.SetFloat("MasterVolume", 0.3f);
  store.SetInt("GraphicsQuality", 0);
  Build();
  ASSERT_EQ(audio.listenerVolume(), 0.3f);
  store.DeleteAll();  // the new-game button
  // What was applied stays until a panel reads the store again.
  EXPECT_EQ(audio.listenerVolume(), 0.3f);
  EXPECT_EQ(rendering.qualityLevel(), 0);
  // Destroy takes effect in the following frame, so the tick removes the old manager before a new
  // panel is built from the now empty store.
  te->Destroy(root);
  te->Tick(0.016f);
  Build();
  EXPECT_EQ(audio.listenerVolume(), 1.0f);
  EXPECT_EQ(rendering.qualityLevel(), 1);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
}

// The toggles are missing here too, so every reference the manager holds is null when it is
// created.
TEST_F(SettingManagerTest, WithoutSliderOrProfileTheRestStillWorks) {
  store.SetFloat("MasterVolume", 0.6f);
  GameObject& o = te->CreateObject("Bare");
  o.SetActive(false);
  auto& bare = o.AddComponent<SettingManager>();
  o.SetActive(true);
  EXPECT_EQ(audio.listenerVolume(), 0.6f);
  EXPECT_EQ(rendering.qualityLevel(), 1);
  // Called directly because there is no toggle to raise the change. The level must still reach
  // rendering and the store.
  bare.OnQualityChanged(2, true);
  EXPECT_EQ(rendering.qualityLevel(), 2);
  EXPECT_EQ(store.GetInt("GraphicsQuality", -1), 2);
}

}  // namespace
}  // namespace mm
