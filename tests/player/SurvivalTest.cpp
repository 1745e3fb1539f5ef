/*
 * Checks how health, water and stamina change with game time and act on one another. Time is
 * stepped in fixed ticks, so each expected level can be worked out from a rate and a number of
 * frames. Water drains on its own and, once empty, takes health; health at 0 brings up the lose
 * panel. Stamina drains while a walker or a car moves. The components look for their partners when
 * they come alive, so the order in which objects are created and activated matters.
 */
#include <gtest/gtest.h>

#include "car/CarTestSupport.h"
#include "core/Engine.h"
#include "engine/services/input/InputService.h"
#include "platform/Physics.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"
#include "platform/Walker.h"
#include "player/PlayerHealthSystems.h"
#include "player/PlayerStaminaSystems.h"
#include "player/PlayerWaterSystems.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// One tick in seconds, so 50 ticks make one second of game time.
constexpr float kDt = 0.02f;

class SurvivalTest : public ::testing::Test {
 protected:
  SurvivalTest() {
    panel = &te->CreateObject("LosePanel");
    panel->SetActive(false);
    player = &te->CreateObject("Player");
    player->SetActive(false);  // comes alive in Build, once the test has set its fields
    health = &player->AddComponent<PlayerHealthSystems>();
    health->panelLose = panel;
    healthBar = &te->CreateObject("HealthBar").AddComponent<platform::Image>();
    health->playerBar = healthBar;
  }
  // Activating the player starts its components, which set their levels to the maximum. Levels a
  // test needs must therefore be written after this call, while limits and references go before
  // it.
  void Build() { player->SetActive(true); }

  test::TestEngine te;
  GameObject* panel;
  GameObject* player;
  PlayerHealthSystems* health;
  platform::Image* healthBar;
};

// The 3 written before the start is overwritten by the maximum of 80. Damage of 20 leaves 60, and
// 60 / 80 gives the bar 0.75 at the next tick.
TEST_F(SurvivalTest, HealthStartsFullAndTheBarShowsTheShare) {
  health->maxHealth = 80;
  health->healthPlayer = 3;
  Build();
  EXPECT_FLOAT_EQ(health->healthPlayer, 80);
  health->TakeDamage(20);
  te->Tick(kDt);
  EXPECT_FLOAT_EQ(healthBar->fillAmount, 0.75f);
  health->TakeDamage(500);  // clamped at 0, never below
  EXPECT_FLOAT_EQ(health->healthPlayer, 0);
  health->RestoreHealth(500);
  EXPECT_FLOAT_EQ(health->healthPlayer, 80);
}

// The loss needs exactly 0: 0.001 doesn't bring the panel up. Nothing in the health code hides it
// again, so healing doesn't undo the loss on screen.
TEST_F(SurvivalTest, LosePanelShowsAtZeroOnlyAndStaysAfterAHeal) {
  Build();
  health->healthPlayer = 0.001f;
  te->Tick(kDt);
  EXPECT_FALSE(panel->activeSelf());
  health->healthPlayer = 0;
  te->Tick(kDt);
  EXPECT_TRUE(panel->activeSelf());
  // A bandage after the loss raises the health; the panel stays.
  health->RestoreHealth(health->maxHealth);
  te->Tick(kDt);
  EXPECT_FLOAT_EQ(health->healthPlayer, 100);
  EXPECT_TRUE(panel->activeSelf());
  // Shown again in every frame at 0, even if something hid it.
  health->healthPlayer = 0;
  panel->SetActive(false);
  te->Tick(kDt);
  EXPECT_TRUE(panel->activeSelf());
}

// The field can be written from outside, past the methods that clamp. The frame brings it back
// into range before it looks for the loss, so -5 becomes 0 and shows the panel in the same tick.
TEST_F(SurvivalTest, HealthWrittenOutOfRangeIsClampedByTheNextFrame) {
  Build();
  health->healthPlayer = 250;
  te->Tick(kDt);
  EXPECT_FLOAT_EQ(health->healthPlayer, 100);
  health->healthPlayer = -5;
  te->Tick(kDt);
  EXPECT_FLOAT_EQ(health->healthPlayer, 0);
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(SurvivalTest, WaterDrainsWithGameTimeAndStandsStillWhilePaused) {
  auto& water = player->AddComponent<PlayerWaterSystems>();
  auto& bar = te->CreateObject("WaterBar").AddComponent<platform::Image>();
  water.waterBar = bar;
  water.waterLevel = 7;
  Build();
  EXPECT_FLOAT_EQ(water.waterLevel, 100);
  // 100 ticks of 0.02 s at 0.5 per second take 1 from the 100.
  te->RunFrames(100, kDt);  // 2 s at 0.5 per second
  EXPECT_NEAR(water.waterLevel, 99, 1e-3);
  EXPECT_NEAR(bar.fillAmount, 0.99f, 1e-5);
  // A time scale of 0 makes the game time of each frame 0, so the same hundred frames take
  // nothing.
  te->SetTimeScale(0);
  te->RunFrames(100, kDt);
  EXPECT_NEAR(water.waterLevel, 99, 1e-3);
  EXPECT_FLOAT_EQ(health->healthPlayer, 100);
}

// Empty water costs health at 1 per second, which is 0.02 per tick.
TEST_F(SurvivalTest, EmptyWaterCostsTheFrameTimeInHealthUntilADrink) {
  auto& water = player->AddComponent<PlayerWaterSystems>();
  Build();
  EXPECT_EQ(water.healthSystems.get(), health);
  water.waterLevel = 0;
  te->Tick(kDt);
  EXPECT_NEAR(health->healthPlayer, 100 - kDt, 1e-4);
  // Health 0.5 with the water empty reaches 0 after half a second of game time.
  health->healthPlayer = 0.5f;
  // 24 ticks cost 0.48 and leave about 0.02; two more pass the 0.5. The test steps over the exact
  // 25th tick, where float rounding could decide either way.
  te->RunFrames(24, kDt);
  EXPECT_GT(health->healthPlayer, 0);
  EXPECT_FALSE(panel->activeSelf());
  te->RunFrames(2, kDt);
  EXPECT_FLOAT_EQ(health->healthPlayer, 0);
  EXPECT_TRUE(panel->activeSelf());
  // A drink stops the damage from the next water step on; the game goes on.
  health->RestoreHealth(50);
  water.RestoreWater(water.maxWater);
  EXPECT_FLOAT_EQ(water.waterLevel, 100);
  te->RunFrames(10, kDt);
  EXPECT_FLOAT_EQ(health->healthPlayer, 50);
}

TEST_F(SurvivalTest, WaterFindsTheFirstActiveHealthElsewhereOrGoesWithout) {
  auto& other = te->CreateObject("Survival");
  // Kept inactive until the player is alive, because the water looks for health when it starts and
  // finds active ones only.
  other.SetActive(false);
  auto& water = other.AddComponent<PlayerWaterSystems>();
  Build();
  other.SetActive(true);
  EXPECT_EQ(water.healthSystems.get(), health);

  // With no health in the scene (the only one is inactive) the water drains and hurts nobody.
  test::TestEngine bare;
  auto& inactive = bare->CreateObject("Inactive");
  inactive.SetActive(false);
  auto& lonelyHealth = inactive.AddComponent<PlayerHealthSystems>();
  auto& lonely = bare->CreateObject("Lonely").AddComponent<PlayerWaterSystems>();
  EXPECT_EQ(lonely.healthSystems.get(), nullptr);
  lonely.waterLevel = 0;
  // One second with empty water would cost a health component 1 if it were found, so the inactive
  // one must still read 100.
  bare->RunFrames(50, kDt);
  EXPECT_FLOAT_EQ(lonely.waterLevel, 0);
  EXPECT_FLOAT_EQ(lonelyHealth.healthPlayer, 100);
}

TEST(StaminaThresholds, AxesAndSpeedMustPassOneTenth) {
  struct Case {
    float h, v;
    bool walking;
  } walks[] = {{0, 0, false},    {0.1f, 0, false},  {0, -0.1f, false}, {0.11f, 0, true},
               {0, 0.11f, true}, {-0.11f, 0, true}, {0, -1, true}};
  for (auto c : walks)
    EXPECT_EQ(PlayerStaminaSystems::IsWalking(c.h, c.v), c.walking) << c.h << ", " << c.v;
  EXPECT_FALSE(PlayerStaminaSystems::IsDriving(true, 0.1f));
  EXPECT_TRUE(PlayerStaminaSystems::IsDriving(true, 0.2f));
  EXPECT_FALSE(PlayerStaminaSystems::IsDriving(false, 120));
}

class StaminaTest : public ::testing::Test {
 protected:
  StaminaTest() : input(InstallInput(te.engine)) {}
  PlayerStaminaSystems& Make(GameObject& on) { return on.AddComponent<PlayerStaminaSystems>(); }

  // Declared before the input reference because members are initialised in this order, and
  // installing the input needs the engine.
  test::TestEngine te;
  InputService& input;
};

TEST_F(StaminaTest, WalkingDrainsOnceEvenWhileTheCarAlsoMoves) {
  platform::InstallPhysics(te.engine);
  test::MakeGround(te.engine);
  auto& body = te->CreateObject("Body");
  body.transform().SetPosition({30, 0, 0});
  body.AddComponent<platform::FirstPersonWalker>();
  test::CarRig rig(te.engine);
  rig.Activate();
  te->RunFrames(50, kDt);  // the car settles on its wheels
  // Created after the walker and the car so that it finds both when it starts; the two assertions
  // below make sure of it.
  auto& stamina = Make(te->CreateObject("Survival"));
  auto& bar = te->CreateObject("StaminaBar").AddComponent<platform::Image>();
  stamina.staminaBar = bar;
  ASSERT_TRUE(stamina.playerController);
  ASSERT_EQ(stamina.carController.get(), rig.vc);

  input.SetAxis(platform::Axes::Vertical, 0.1f);  // standing
  te->RunFrames(10, kDt);
  EXPECT_FLOAT_EQ(stamina.staminaLevel, 100);
  // The vertical axis still stands at 0.1, so only this one passes the threshold. Ten ticks of
  // 0.02 s at 10 per second take 2.
  input.SetAxis(platform::Axes::Horizontal, -0.11f);
  te->RunFrames(10, kDt);
  EXPECT_NEAR(stamina.staminaLevel, 98, 1e-3);
  EXPECT_NEAR(bar.fillAmount, 0.98f, 1e-5);

  // The car rolling on the ground as well: still one drain, 10 per second.
  auto* body0 = rig.car->GetComponent<platform::Rigidbody>();
  // Walking and driving now hold together. One drain takes 0.2 in the tick and leaves 97.8;
  // draining for each would leave 97.6.
  body0->SetVelocity(rig.car->transform().forward() * 3);
  te->Tick(kDt);
  ASSERT_TRUE(rig.vc->isGrounded());
  ASSERT_GT(rig.vc->speed(), 1);
  EXPECT_NEAR(stamina.staminaLevel, 97.8f, 1e-3);

  // Standing still beside the rolling car: the car alone drains.
  input.SetAxis(platform::Axes::Horizontal, 0);
  input.SetAxis(platform::Axes::Vertical, 0);
  te->Tick(kDt);
  EXPECT_NEAR(stamina.staminaLevel, 97.6f, 1e-3);

  // Empty stays empty and changes nothing else; the bed fills it again.
  stamina.staminaLevel = 0;
  te->RunFrames(5, kDt);
  EXPECT_FLOAT_EQ(stamina.staminaLevel, 0);
  stamina.RestoreStamina();
  EXPECT_FLOAT_EQ(stamina.staminaLevel, 100);
}

// With no ground below, the car is fast enough to count as driving but touches nothing, so the
// ground condition alone keeps the level at 100.
TEST_F(StaminaTest, ACarInTheAirDoesNotDrain) {
  platform::InstallPhysics(te.engine);
  test::CarRig rig(te.engine, {0, 50, 0});
  rig.Activate();
  auto& stamina = Make(te->CreateObject("Survival"));
  rig.car->GetComponent<platform::Rigidbody>()->SetVelocity({0, 0, 20});
  te->RunFrames(10, kDt);
  ASSERT_GT(rig.vc->speed(), 10);
  ASSERT_FALSE(rig.vc->isGrounded());
  EXPECT_FLOAT_EQ(stamina.staminaLevel, 100);
}

// The axis is pushed fully, yet without a walker there is nobody to walk. The missing walker and
// car must be tolerated in every frame.
TEST_F(StaminaTest, WithoutAWalkerTheAxesDoNotCount) {
  auto& stamina = Make(te->CreateObject("Survival"));
  EXPECT_FALSE(stamina.playerController);
  EXPECT_FALSE(stamina.carController);
  input.SetAxis(platform::Axes::Vertical, 1);
  te->RunFrames(10, kDt);
  EXPECT_FLOAT_EQ(stamina.staminaLevel, 100);
}

}  // namespace
}  // namespace mm
