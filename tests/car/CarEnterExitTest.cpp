/*
 * Tests how entering, leaving and the engine button keep the views, the engine and the canControl
 * flag in step. The fixture creates the scene with the car inactive; a test may then change the
 * controller's settings, and calls Build to wire the components and bring the car alive. From
 * there it acts through EnterCar and button clicks, stepping frames by hand, so an accepted start
 * shows as starting right after the press and as running once the delay has been stepped through.
 */
#include "car/CarEnterExit.h"

#include <gtest/gtest.h>

#include "car/CarTestSupport.h"
#include "car/FuelSystems.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "platform/Physics.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Button;
using test::CarRig;

// Seconds per frame: the fixture's one-second start delay spans 50 frames.
constexpr float kDt = 0.02f;

class CarEnterExitTest : public ::testing::Test {
 protected:
  CarEnterExitTest() : rig(te.engine) {
    platform::InstallPhysics(te.engine);
    test::MakeGround(te.engine);
    player = &te->CreateObject("Player");
    player->transform().SetPosition({20, 1, 5});
    // A yaw of its own, so the exit test can tell that leaving moves the player without turning
    // it.
    player->transform().SetRotation(Quaternion::Euler(0, 40, 0));
    playerUI = &te->CreateObject("PlayerUI");
    carCamera = &te->CreateObject("CarCamera", &rig.car->transform());
    carCamera->SetActive(false);
    carUI = &te->CreateObject("CarUI");
    carUI->SetActive(false);
    engineButton = &te->CreateObject("EngineButton", &carUI->transform()).AddComponent<Button>();
    exitButton = &te->CreateObject("ExitButton", &carUI->transform()).AddComponent<Button>();
    // A child of the car, so its world position follows the car as it moves and turns.
    exitPoint = &te->CreateObject("ExitPoint", &rig.car->transform()).transform();
    exitPoint->SetLocalPosition({-1.5f, 0, 0});
    rig.vc->fuelLevel = 30;
    // Waits of 1.2 s outlast this delay by ten frames; waits of 0.3 s and 0.5 s end inside it.
    rig.vc->startDelay = 1;
  }

  // Brings the car alive; `withFuel` adds its fuel gauge, which the engine button asks.
  CarEnterExit& Build(bool withFuel = true) {
    if (withFuel) fuel = &rig.Add<FuelSystems>();
    cee = &rig.Add<CarEnterExit>();
    cee->carCamera = carCamera;
    cee->carUI = carUI;
    cee->playerObject = player;
    cee->playerUI = playerUI;
    cee->exitPlayerPosition = exitPoint;
    cee->startStopEngine = engineButton;
    cee->exitCar = exitButton;
    // The car stays inactive up to here, so the references are set before its components come
    // alive.
    rig.Activate();
    return *cee;
  }

  // The player and its UI are on exactly when the car's camera and UI are off.
  void ExpectInCar(bool inCar) {
    EXPECT_EQ(player->activeSelf(), !inCar);
    EXPECT_EQ(playerUI->activeSelf(), !inCar);
    EXPECT_EQ(carCamera->activeSelf(), inCar);
    EXPECT_EQ(carUI->activeSelf(), inCar);
  }
  void PressEngine() { engineButton->onClick.Invoke(); }
  void PressExit() { exitButton->onClick.Invoke(); }
  // The added half rounds to the nearest frame: 1.2 / 0.02 may land just under 60, and truncation
  // alone would drop a frame.
  void Seconds(float s) { te->RunFrames(static_cast<int>(s / kDt + 0.5f), kDt); }

  // Must stay above rig: members are initialised in declaration order, and rig is built from
  // te.engine.
  test::TestEngine te;
  CarRig rig;
  GameObject *player, *playerUI, *carCamera, *carUI;
  Button *engineButton, *exitButton;
  Transform* exitPoint;
  FuelSystems* fuel = nullptr;
  CarEnterExit* cee = nullptr;
};

TEST_F(CarEnterExitTest, CreationBindsBothButtonsAndSetsNoObject) {
  Build();
  // A second listener would make one press act twice.
  EXPECT_EQ(engineButton->onClick.listenerCount(), 1);
  EXPECT_EQ(exitButton->onClick.listenerCount(), 1);
  ExpectInCar(false);
}

TEST_F(CarEnterExitTest, EnteringSwapsTheViewsWhateverItIsPassedAndTouchesNoFlag) {
  Build();
  GameObject& other = te->CreateObject("Other");
  for (GameObject* passed : {player, &other, static_cast<GameObject*>(nullptr)}) {
    rig.vc->canControl = false;
    cee->EnterCar(passed);
    ExpectInCar(true);
    // Twice the start delay, so a start set off by entering would show.
    Seconds(2);
    EXPECT_FALSE(rig.vc->engineRunning());
    EXPECT_FALSE(rig.vc->engineStarting());
    EXPECT_FALSE(rig.vc->canControl);
    PressExit();
    ExpectInCar(false);
  }
}

TEST_F(CarEnterExitTest, EngineButtonStartsAfterTheDelayAndStopsWithTheControlsFlag) {
  Build();
  cee->EnterCar(player);
  PressEngine();
  // The flag goes on with the press, before the engine runs.
  EXPECT_TRUE(rig.vc->canControl);
  EXPECT_TRUE(rig.vc->engineStarting());
  Seconds(1.2f);
  EXPECT_TRUE(rig.vc->engineRunning());
  PressEngine();
  EXPECT_FALSE(rig.vc->engineRunning());
  EXPECT_FALSE(rig.vc->canControl);
}

TEST_F(CarEnterExitTest, EmptyTankRefusesTheStartSilently) {
  rig.vc->fuelLevel = 0;
  Build();
  cee->EnterCar(player);
  // Both values, because a refused press must leave the flag as it was, neither setting nor
  // clearing it.
  for (bool flag : {false, true}) {
    rig.vc->canControl = flag;
    PressEngine();
    Seconds(2);
    EXPECT_FALSE(rig.vc->engineRunning());
    EXPECT_FALSE(rig.vc->engineStarting());
    EXPECT_EQ(rig.vc->canControl, flag);
  }
}

TEST_F(CarEnterExitTest, WithoutFuelGaugeTheButtonStartsWithoutAsking) {
  rig.vc->fuelLevel = 0;  // the controller itself starts on an empty tank while it burns none
  Build(false);
  cee->EnterCar(player);
  PressEngine();
  Seconds(1.2f);
  EXPECT_TRUE(rig.vc->engineRunning());
  EXPECT_TRUE(rig.vc->canControl);
}

// Presses come at 0, 0.5 and 0.8 s, and the engine must run by 1.2 s. A press that restarted the
// delay would leave it still starting then, and one that toggled would clear the flag.
TEST_F(CarEnterExitTest, PressesWithinTheStartDelayLeaveADrivableCar) {
  Build();
  cee->EnterCar(player);
  PressEngine();
  Seconds(0.5f);
  PressEngine();  // still starting: ignored, the start and the flag stay in step
  EXPECT_TRUE(rig.vc->engineStarting());
  EXPECT_TRUE(rig.vc->canControl);
  Seconds(0.3f);
  PressEngine();
  Seconds(0.4f);
  EXPECT_TRUE(rig.vc->engineRunning());
  EXPECT_TRUE(rig.vc->canControl);
  // The next press stops it, and the two are still in step.
  PressEngine();
  EXPECT_FALSE(rig.vc->engineRunning());
  EXPECT_FALSE(rig.vc->canControl);
  PressEngine();
  Seconds(1.2f);
  EXPECT_TRUE(rig.vc->engineRunning());
  EXPECT_TRUE(rig.vc->canControl);
  PressExit();
  EXPECT_FALSE(rig.vc->engineRunning());
  EXPECT_FALSE(rig.vc->canControl);
}

TEST_F(CarEnterExitTest, LeavingStopsARunningEngineAndAlwaysClearsTheControls) {
  Build();
  cee->EnterCar(player);
  PressEngine();
  Seconds(1.2f);
  ASSERT_TRUE(rig.vc->engineRunning());
  PressExit();
  EXPECT_FALSE(rig.vc->engineRunning());
  EXPECT_FALSE(rig.vc->canControl);
  ExpectInCar(false);

  // Leaving must clear the flag even when there is no running engine to stop.
  cee->EnterCar(player);
  rig.vc->canControl = true;  // out of step on purpose: engine stopped, flag on
  PressExit();
  EXPECT_FALSE(rig.vc->canControl);
}

// Leaving while the start delay runs calls the start off: the car is left stopped.
TEST_F(CarEnterExitTest, LeavingDuringTheStartDelayCallsTheStartOff) {
  Build();
  cee->EnterCar(player);
  PressEngine();
  Seconds(0.3f);
  PressExit();
  // Well past the delay, so a start left pending would have finished by now.
  Seconds(2);
  EXPECT_FALSE(rig.vc->engineRunning());
  EXPECT_FALSE(rig.vc->engineStarting());
  EXPECT_FALSE(rig.vc->canControl);
  // Back in step: the first press starts the engine and hands over the controls.
  cee->EnterCar(player);
  PressEngine();
  Seconds(1.2f);
  EXPECT_TRUE(rig.vc->engineRunning());
  EXPECT_TRUE(rig.vc->canControl);
}

TEST_F(CarEnterExitTest, LeavingPutsThePlayerAtTheExitPointWhereverTheCarIs) {
  Build();
  cee->EnterCar(player);
  EXPECT_FALSE(player->activeSelf());
  rig.car->transform().SetPosition({300, 0.6f, -40});
  rig.car->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  // Read after the move and before the exit, with no frame between; the quarter turn swings the
  // 1.5 offset from the X axis onto Z.
  const Vector3 expected = exitPoint->position();
  PressExit();
  EXPECT_NEAR(player->transform().position().x, expected.x, 1e-3);
  EXPECT_NEAR(player->transform().position().y, expected.y, 1e-3);
  EXPECT_NEAR(player->transform().position().z, expected.z, 1e-3);
  EXPECT_LT(Quaternion::Angle(player->transform().rotation(), Quaternion::Euler(0, 40, 0)), 1e-2);
  ExpectInCar(false);
}

TEST_F(CarEnterExitTest, ADryTankStopsTheEngineButKeepsTheControlsUntilTheCarIsLeft) {
  // CarRig turns consumption off; with it on, the controller stops the engine when the tank is
  // empty.
  rig.vc->useFuelConsumption = true;
  Build();
  cee->EnterCar(player);
  PressEngine();
  Seconds(1.2f);
  ASSERT_TRUE(rig.vc->engineRunning());
  rig.vc->fuelLevel = 0;
  Seconds(0.1f);
  EXPECT_FALSE(rig.vc->engineRunning());
  EXPECT_TRUE(rig.vc->canControl);
  PressEngine();  // refused: no fuel
  Seconds(1.2f);
  EXPECT_FALSE(rig.vc->engineRunning());
  EXPECT_TRUE(rig.vc->canControl);
  PressExit();
  EXPECT_FALSE(rig.vc->canControl);
  rig.vc->fuelLevel = 10;  // refuelled on foot
  cee->EnterCar(player);
  PressEngine();
  Seconds(1.2f);
  EXPECT_TRUE(rig.vc->engineRunning());
  EXPECT_TRUE(rig.vc->canControl);
}

// The buttons sit under CarUI, not under the car, so they survive it. There is no state left to
// compare: the test passes if neither press crashes.
TEST_F(CarEnterExitTest, AButtonOutlivingTheCarDoesNotReachIt) {
  Build();
  te->Destroy(rig.car);
  te->Tick(kDt);
  PressEngine();
  PressExit();
  SUCCEED();
}

}  // namespace
}  // namespace mm
