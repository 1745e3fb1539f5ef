// The game scene's HUD as a desktop player meets it: every dashboard button answers to the
// key shown on it, the lose panel offers the menu as well as a new run, and the clock and
// pause button sit in the top right corner without covering the car's controls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "car/CarEnterExit.h"
#include "core/Engine.h"
#include "engine/services/input/InputService.h"
#include "platform/Store.h"
#include "platform/Ui.h"
#include "player/PlayerHealthSystems.h"
#include "scenes/CursorPanel.h"
#include "scenes/GameScenes.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class HudKeysTest : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_TRUE(test::SetUpGameScene(engine.engine, dir.path(), 5));
    ui = engine->Get<platform::Ui>();
    input = engine->Get<InputService>();
    Run(2);
  }
  void Run(int frames) { engine->RunFrames(frames, kDt); }
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine->Tick(kDt);
    }
    return done();
  }
  void Press(std::string_view button) {
    input->SetButton(button, true);
    Run(1);
    input->SetButton(button, false);
    Run(1);
  }
  std::string Scene() { return engine.engine.scenes().activeScene().name(); }
  void GetIn() {
    auto* car = engine->FindFirstObjectOfType<CarEnterExit>();
    ASSERT_NE(car, nullptr);
    car->EnterCar();
    Run(2);
  }
  // The key cap's text on a button, or "" when it has none.
  static std::string KeyOn(GameObject& button) {
    for (Transform* c : button.transform().children())
      if (c->gameObject().name == "Key")
        if (auto* t = c->gameObject().GetComponentInChildren<platform::Text>()) return t->text;
    return "";
  }
  platform::UiRect RectOf(const char* name) {
    GameObject* o = engine->Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->GetComponent<platform::RectTransform>()->rect() : platform::UiRect{};
  }
  void Die() {
    auto* health = engine->FindFirstObjectOfType<PlayerHealthSystems>();
    ASSERT_NE(health, nullptr);
    health->healthPlayer = 0;
    ASSERT_TRUE(RunUntil([&] { return engine->Find("Lose Panel") != nullptr; }, 10));
  }

  test::TempDir dir;
  test::TestEngine engine{41};
  platform::Ui* ui = nullptr;
  InputService* input = nullptr;
};

TEST_F(HudKeysTest, EveryDashboardButtonAnswersToTheKeyShownOnIt) {
  Start();
  GetIn();
  struct Case {
    const char* object;
    const char* key;
    std::string_view input;
  };
  const std::vector<Case> cases = {
      {"Engine Button", "Q", platform::Buttons::EngineOnOff},
      {"Lights Button", "L", platform::Buttons::Lights},
      {"Rear View Button", "M", platform::Buttons::Mirror},
      {"Radio Play", "P", platform::Buttons::Radio},
      {"Radio Next", ".", platform::Buttons::RadioNext},
      {"Radio Previous", ",", platform::Buttons::RadioPrevious},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    GameObject* o = engine->Find(c.object);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(KeyOn(*o), c.key);
    int clicks = 0;
    o->GetComponent<platform::Button>()->onClick.AddSceneHandler([&clicks] { ++clicks; });
    Press(c.input);
    EXPECT_EQ(clicks, 1);
  }
  // What the keys did: the mirror shows, the radio plays (its OFF now answers to P too).
  EXPECT_NE(engine->Find("Rear View"), nullptr);
  GameObject* off = engine->Find("Radio Stop");
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(KeyOn(*off), "P");
  Press(platform::Buttons::Radio);
  EXPECT_NE(engine->Find("Radio Play"), nullptr);
  EXPECT_EQ(engine->Find("Radio Stop"), nullptr);
  // EXIT shows E, the pedals and steering their keys.
  EXPECT_EQ(KeyOn(*engine->Find("Exit Button")), "E");
  EXPECT_EQ(KeyOn(*engine->Find("Throttle Pedal")), "W");
  EXPECT_EQ(KeyOn(*engine->Find("Brake Pedal")), "S");
  EXPECT_EQ(KeyOn(*engine->Find("Steer Left")), "A");
  EXPECT_EQ(KeyOn(*engine->Find("Steer Right")), "D");
}

TEST_F(HudKeysTest, CarKeysDoNothingOnFootOrUnderThePauseMenu) {
  Start();
  Press(platform::Buttons::Mirror);  // on foot: the dashboard is hidden
  GetIn();
  EXPECT_EQ(engine->Find("Rear View"), nullptr);
  Press(platform::Buttons::Pause);
  ASSERT_NE(engine->Find("Pause Menu"), nullptr);
  Press(platform::Buttons::Mirror);  // covered by the pause menu
  EXPECT_EQ(engine->Find("Rear View"), nullptr);
  Press(platform::Buttons::Pause);
  Press(platform::Buttons::Mirror);
  EXPECT_NE(engine->Find("Rear View"), nullptr);
}

TEST_F(HudKeysTest, TheLosePanelsMenuButtonLoadsTheMenuAndTheRunIsSaved) {
  Start();
  Die();
  GameObject* panel = engine->Find("Lose Panel");
  EXPECT_NE(panel->GetComponent<CursorPanel>(), nullptr);  // the pointer is free
  GameObject* menu = engine->Find("Lose Menu Button");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(KeyOn(*menu), "M");
  auto* button = menu->GetComponent<platform::Button>();
  // Reachable by a tap, not covered by anything.
  EXPECT_EQ(ui->SelectableAt(menu->GetComponent<platform::RectTransform>()->rect().center()),
            button);
  Press(platform::Buttons::Menu);
  ASSERT_TRUE(RunUntil([&] { return Scene() == scenes::kMenuScene; }, 120));
  // The game scene saved through its unload, as the pause menu's MENU does.
  EXPECT_TRUE(engine->Get<platform::Store>()->HasKey("PlayerDistance"));
  // The menu is not loaded a second time.
  Run(120);
  EXPECT_EQ(Scene(), scenes::kMenuScene);
}

TEST_F(HudKeysTest, StartAgainThenMenuInTheSameMomentMakesOneLoad) {
  Start();
  Die();
  const mm::Scene* before = &engine.engine.scenes().activeScene();
  input->SetButton(platform::Buttons::Submit, true);
  input->SetButton(platform::Buttons::Menu, true);
  Run(1);
  input->SetButton(platform::Buttons::Submit, false);
  input->SetButton(platform::Buttons::Menu, false);
  ASSERT_TRUE(RunUntil([&] { return &engine.engine.scenes().activeScene() != before; }, 120));
  const std::string first = Scene();
  EXPECT_FALSE(engine.engine.scenes().loading());
  Run(120);
  EXPECT_EQ(Scene(), first);
  EXPECT_FALSE(engine.engine.scenes().loading());
}

// The clock and pause button at the right edge and no two top elements over each other,
// on foot and in the car, at several window shapes.
TEST_F(HudKeysTest, TheClockAndPauseSitTopRightClearOfTheDashboard) {
  Start();
  const std::vector<std::pair<int, int>> sizes = {
      {1280, 720}, {1920, 1080}, {1024, 768}, {2560, 1080}, {800, 600}};
  auto overlap = [](const platform::UiRect& a, const platform::UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
  };
  for (bool inCar : {false, true}) {
    if (inCar) GetIn();
    Press(platform::Buttons::Mirror);  // the mirror's picture shows too, in the car
    for (auto [w, h] : sizes) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (inCar ? " car" : " foot"));
      ui->SetScreenSize(w, h);
      Run(1);
      const platform::UiRect pause = RectOf("Pause Button");
      const platform::UiRect clock = RectOf("Clock");
      const float margin = 0.04f * static_cast<float>(w);
      EXPECT_GT(pause.x + pause.width, static_cast<float>(w) - margin);
      EXPECT_GT(pause.y + pause.height, static_cast<float>(h) - margin);
      EXPECT_GT(clock.x, static_cast<float>(w) * 0.75f);
      std::vector<const char*> shown = {"Survival Bars"};
      if (inCar)
        shown.insert(shown.end(), {"Exit Button", "Radio Panel", "Rear View", "Rear View Button",
                                   "Lights Button", "Throttle Pedal", "Brake Pedal"});
      for (const char* name : shown) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(overlap(RectOf(name), pause));
        EXPECT_FALSE(overlap(RectOf(name), clock));
      }
    }
  }
}

}  // namespace
}  // namespace mm
