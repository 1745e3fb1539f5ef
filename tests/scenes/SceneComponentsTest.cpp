// The scene's own small components: the tracked object, the pedal buttons and the keyboard
// shortcut, each on a headless engine with a few objects.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "engine/services/input/InputService.h"
#include "engine/services/ui/UiBuild.h"
#include "engine/services/ui/UiService.h"
#include "scenes/ButtonShortcut.h"
#include "scenes/ChaseCamera.h"
#include "scenes/PedalButton.h"
#include "scenes/TrackedObjectFollower.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

TEST(TrackedObjectFollowerTest, FollowsTheActiveBodyElseTheCar) {
  test::TestEngine e;
  GameObject& car = e->CreateObject("Car");
  car.transform().SetPositionAndRotation({10, 0.5f, 20}, Quaternion::Euler(0, 90, 0));
  GameObject& player = e->CreateObject("Player");
  player.transform().SetPosition({-3, 0, 4});
  player.SetActive(false);
  GameObject& tracked = e->CreateObject("Tracked");
  tracked.SetActive(false);  // set up first, as a scene is, then created
  auto& f = tracked.AddComponent<TrackedObjectFollower>();
  f.carObject = &car;
  f.playerObject = &player;
  tracked.SetActive(true);
  // At creation it is already on the car, facing its way.
  EXPECT_EQ(tracked.transform().position(), (Vector3{10, 0.5f, 20}));
  EXPECT_NEAR(tracked.transform().forward().x, 1, 1e-5f);
  car.transform().SetPosition({10, 0.5f, 70});
  e->Tick(0.02f);
  EXPECT_EQ(tracked.transform().position(), (Vector3{10, 0.5f, 70}));
  player.SetActive(true);
  e->Tick(0.02f);
  EXPECT_EQ(tracked.transform().position(), (Vector3{-3, 0, 4}));
  EXPECT_NEAR(tracked.transform().forward().z, 1, 1e-5f);
  // A pitched or rolled target gives a level heading: the road is laid along it.
  player.transform().SetRotation(Quaternion::Euler(-40, 30, 10));
  e->Tick(0.02f);
  EXPECT_NEAR(tracked.transform().forward().y, 0, 1e-5f);
  EXPECT_NEAR(tracked.transform().eulerAngles().y, 30, 1e-3f);
  // With its target gone it stays where it was.
  e->DestroyImmediate(&player);
  e->DestroyImmediate(&car);
  e->Tick(0.02f);
  EXPECT_EQ(f.target(), nullptr);
  EXPECT_EQ(tracked.transform().position(), (Vector3{-3, 0, 4}));
}

TEST(ChaseCameraTest, StartsBehindTheCarAndCatchesUpWithItsTurns) {
  test::TestEngine e;
  GameObject& car = e->CreateObject("Car");
  car.transform().SetPosition({0, 0.5f, 0});
  GameObject& camObject = e->CreateObject("Camera");
  camObject.SetActive(false);
  auto& cam = camObject.AddComponent<ChaseCamera>();
  cam.target = &car.transform();
  camObject.SetActive(true);  // switched on: in place at once
  const Vector3 behind{0, 0.5f + cam.height, -cam.distance};
  EXPECT_LT(Vector3::Distance(camObject.transform().position(), behind), 1e-4f);
  EXPECT_GT(camObject.transform().forward().z, 0.9f);
  // The car turns to face +x: the view swings round after it, not at once.
  car.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  e->Tick(1.0f / 60);
  Vector3 p = camObject.transform().position();
  EXPECT_LT(p.x, -0.1f);  // started to swing toward the car's new back
  EXPECT_GT(p.z, -cam.distance - 0.1f);
  EXPECT_LT(p.z, -cam.distance * 0.8f);  // still mostly where it was
  e->RunFrames(300, 1.0f / 60);
  p = camObject.transform().position();
  EXPECT_NEAR(p.x, -cam.distance, 0.05f);
  EXPECT_NEAR(p.z, 0, 0.05f);
  EXPECT_GT(camObject.transform().forward().x, 0.9f);
  // Paused, it holds still.
  car.transform().SetPosition({50, 0.5f, 0});
  e->SetTimeScale(0);
  e->RunFrames(10, 1.0f / 60);
  EXPECT_NEAR(camObject.transform().position().x, -cam.distance, 0.05f);
}

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    ui = &InstallUi(engine.engine);
    input = &InstallInput(engine.engine);
    canvas = &engine->CreateObject("Canvas");
    ui::MakeCanvas(*canvas);
  }
  test::TestEngine engine;
  UiService* ui = nullptr;
  InputService* input = nullptr;
  GameObject* canvas = nullptr;
};

TEST_F(UiFixture, PedalFeedsItsAxisWhileHeldAndLetsGoWhenHidden) {
  GameObject& o = ui::Child(*canvas, "Brake", {0.5f, 0.5f}, {0, 0}, {100, 100});
  ui::AddPanel(o, Color::white());
  auto& pedal = o.AddComponent<PedalButton>();
  pedal.axis = "Brake";
  pedal.value = 0.75f;
  const Vector2 c{640, 360};
  ui->PointerDown(3, c);
  EXPECT_FLOAT_EQ(input->GetAxis("Brake"), 0.75f);
  ui->PointerMove(3, c + Vector2{300, 0});  // sliding off keeps it held, as a finger does
  EXPECT_FLOAT_EQ(input->GetAxis("Brake"), 0.75f);
  ui->PointerUp(3, c + Vector2{300, 0});
  EXPECT_FLOAT_EQ(input->GetAxis("Brake"), 0.0f);
  ui->PointerDown(4, c);
  o.SetActive(false);
  EXPECT_FLOAT_EQ(input->GetAxis("Brake"), 0.0f);
  // Another feeder of the same axis is left alone.
  input->SetAxis("Brake", 0.3f);
  o.SetActive(true);
  ui->PointerDown(5, c);
  ui->PointerUp(5, c);
  EXPECT_FLOAT_EQ(input->GetAxis("Brake"), 0.3f);
}

TEST_F(UiFixture, PedalHeldWhenItsSceneGoesLeavesNoAxisBehind) {
  GameObject& o = ui::Child(*canvas, "Gas", {0.5f, 0.5f}, {0, 0}, {100, 100});
  ui::AddPanel(o, Color::white());
  o.AddComponent<PedalButton>();
  ui->PointerDown(1, {640, 360});
  EXPECT_FLOAT_EQ(input->GetAxis("Throttle"), 1.0f);
  engine->DestroyImmediate(canvas);
  EXPECT_FLOAT_EQ(input->GetAxis("Throttle"), 0.0f);
}

TEST_F(UiFixture, ShortcutClicksTheFirstShownTarget) {
  int exits = 0, uses = 0;
  GameObject& exitO = ui::Child(*canvas, "Exit", {0, 1}, {10, -10}, {100, 50}, {0, 1});
  auto& exitB = ui::AddButton(exitO, "EXIT");
  exitB.onClick.AddListener([&] { ++exits; });
  GameObject& useO = ui::Child(*canvas, "Use", {1, 0}, {-10, 10}, {100, 100}, {1, 0});
  auto& useB = ui::AddButton(useO, "USE");
  useB.onClick.AddListener([&] { ++uses; });
  GameObject& keys = engine->CreateObject("Keys");
  auto& s = keys.AddComponent<ButtonShortcut>();
  s.targets = {&exitB, &useB};

  engine->Tick(0.02f);
  EXPECT_EQ(exits + uses, 0);  // nothing without a press
  input->SetButton("Use", true);
  engine->Tick(0.02f);
  engine->Tick(0.02f);  // held: one click only
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(uses, 0);
  input->SetButton("Use", false);
  exitO.SetActive(false);
  input->SetButton("Use", true);
  engine->Tick(0.02f);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(uses, 1);
  input->SetButton("Use", false);
  useB.interactable = false;
  input->SetButton("Use", true);
  engine->Tick(0.02f);
  EXPECT_EQ(uses, 1);
  input->SetButton("Use", false);
  // With skipCovered, a panel over the button (the lose panel) keeps its key from it, as
  // from a tap.
  useB.interactable = true;
  s.skipCovered = true;
  GameObject& panel = ui::StretchedChild(*canvas, "Lose Panel");
  ui::AddPanel(panel, Color::black());
  input->SetButton("Use", true);
  engine->Tick(0.02f);
  EXPECT_EQ(uses, 1);
  input->SetButton("Use", false);
  panel.SetActive(false);
  input->SetButton("Use", true);
  engine->Tick(0.02f);
  EXPECT_EQ(uses, 2);
}

}  // namespace
}  // namespace mm
