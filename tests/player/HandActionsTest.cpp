// The hand's actions: picking up, using, dropping, refuelling, shells, doors and the bed.
#include <gtest/gtest.h>

#include "player/PlayerTestSupport.h"

namespace mm {
namespace {

using test::kBandage;
using test::kCans;
using test::kFrame;
using test::kPlain;
using test::kWater;
using test::PlayerCarTest;
using test::PlayerTest;

using HandTest = PlayerTest;

TEST_F(HandTest, CreationBindsDropAndStoreHidesThemAndFindsTheLevels) {
  // Shown beforehand, so that the check below can tell whether creation left the use button alone.
  useButton->gameObject().SetActive(true);
  // Activating the player runs its creation alone; no frame has passed yet when the checks follow.
  player->SetActive(true);
  EXPECT_EQ(dropButton->onClick.listenerCount(), 1);
  EXPECT_EQ(storeButton->onClick.listenerCount(), 1);
  EXPECT_FALSE(DropShown());
  EXPECT_FALSE(StoreShown());
  EXPECT_TRUE(UseShown());  // creation leaves the use button to the first frame
  // Unlike drop and store, the use button has no fixed action. What it does depends on what is
  // aimed at or held, so it is bound later.
  EXPECT_EQ(useButton->onClick.listenerCount(), 0);
  EXPECT_EQ(pr->waterSystems.get(), water);
  EXPECT_EQ(pr->healthSystems.get(), health);
  EXPECT_EQ(pr->staminaSystems.get(), stamina);
  EXPECT_FALSE(pr->carController);  // no car in this scene
  EXPECT_FALSE(pr->oilSystems);
}

TEST_F(HandTest, PickingUpAnItemWithAFlagHoldsItAtTheAnchorAtItsWorldSize) {
  auto& bottle = ItemAhead(kWater);
  // A world size of 2 under an anchor scaled by 0.5 needs a local scale of 2 / 0.5 = 4, provided
  // nothing above the anchor is scaled. Keeping the local 2 would halve the bottle in the hand.
  bottle.transform().SetLocalScale({2, 2, 2});
  hand->SetLocalScale({0.5f, 0.5f, 0.5f});
  Build();
  ASSERT_EQ(Prompt(), "Water");
  const Vector3 worldSize = bottle.transform().lossyScale();
  useButton->gameObject().SetActive(false);  // unchanged by the pick-up
  useButton->gameObject().SetActive(true);
  ASSERT_TRUE(Use());
  EXPECT_EQ(pr->currentTakenObject.get(), &bottle);
  EXPECT_EQ(pr->currentTakeObject.get(), bottle.GetComponent<TakeObject>());
  EXPECT_EQ(bottle.transform().parent(), hand);
  EXPECT_EQ(bottle.transform().localPosition(), Vector3::zero());
  EXPECT_NEAR(Quaternion::Angle(bottle.transform().rotation(), hand->rotation()), 0, 1e-3);
  EXPECT_NEAR((bottle.transform().lossyScale() - worldSize).magnitude(), 0, 1e-4);
  // A kinematic body is not moved by gravity or forces, so the bottle stays at the anchor.
  EXPECT_TRUE(pr->takenObjectRigidbody->isKinematic());
  EXPECT_TRUE(UseShown());
  EXPECT_TRUE(DropShown());
  EXPECT_TRUE(StoreShown());
  EXPECT_EQ(Prompt(), "");
  // One frame has to run before the one-shot sounds are counted; the other tests here do the same.
  Frame();
  EXPECT_EQ(OneShots("pick_up"), 1);
}

TEST_F(HandTest, APlainItemHidesUseAndStoreACanisterHidesUse) {
  ItemAhead(kPlain);
  Build();
  ASSERT_EQ(Prompt(), "Предмет");
  ASSERT_TRUE(Use());
  EXPECT_FALSE(UseShown());
  EXPECT_TRUE(DropShown());
  EXPECT_FALSE(StoreShown());
  // It is carried and dropped like any other.
  ASSERT_TRUE(Tap(*dropButton));
  EXPECT_FALSE(pr->currentTakenObject);

  auto& can = Canister<CanisterFuel>({0.5f, test::kEyeHeight, 3}, 10);
  AimAt(can);
  Frame();
  ASSERT_EQ(Prompt(), "Gasoline");
  ASSERT_TRUE(Use());
  EXPECT_EQ(pr->currentTakenObject.get(), &can);
  EXPECT_TRUE(pr->HoldsCanister());
  EXPECT_FALSE(UseShown());
  EXPECT_TRUE(DropShown());
  EXPECT_FALSE(StoreShown());  // the canister aimed at hid it; the pick-up leaves it
}

TEST_F(HandTest, TheGunGoesToItsOwnAnchorKeepsItsLocalScaleAndIsEquipped) {
  auto& gun = Gun({0, test::kEyeHeight, 2});
  Build();
  ASSERT_EQ(Prompt(), "Shotgun");
  ASSERT_TRUE(StoreShown());
  ASSERT_TRUE(Use());
  EXPECT_EQ(pr->currentGunSystems.get(), &gun);
  EXPECT_EQ(gun.transform().parent(), gunHand);
  EXPECT_EQ(gun.transform().localPosition(), Vector3::zero());
  // Items are rescaled to keep their world size, but the gun keeps its local scale of 1.5 under
  // its own anchor.
  EXPECT_EQ(gun.transform().localScale(), (Vector3{1.5f, 1.5f, 1.5f}));
  // Picking up the gun switches its component on and marks it as held; dropping it must undo both,
  // as checked further down.
  EXPECT_TRUE(gun.enabled());
  EXPECT_TRUE(gun.hasGun());
  EXPECT_TRUE(shootButton->activeSelf());
  EXPECT_TRUE(reloadButton->activeSelf());
  EXPECT_FALSE(UseShown());
  EXPECT_TRUE(DropShown());
  EXPECT_TRUE(StoreShown());

  // Without a gun anchor it goes to the item anchor.
  ASSERT_TRUE(Tap(*dropButton));
  EXPECT_FALSE(gun.hasGun());
  EXPECT_FALSE(gun.enabled());
  EXPECT_FALSE(pr->currentGunSystems);
  EXPECT_FALSE(shootButton->activeSelf());
  pr->shotgunPosition = nullptr;
  gun.transform().SetParent(nullptr);
  gun.transform().SetPosition({0, test::kEyeHeight, 2});
  // The drop made the body dynamic and pushed it. Kinematic again, the gun stays at the spot where
  // it is aimed at.
  gun.gameObject().GetComponent<platform::Rigidbody>()->SetKinematic(true);
  AimAt(gun.gameObject());
  Frame();
  ASSERT_TRUE(Use());
  EXPECT_EQ(gun.transform().parent(), hand);
}

TEST_F(HandTest, ASecondTapBeforeTheNextFrameDoesNotPickUpAgain) {
  ItemAhead(kWater);
  Build();
  ASSERT_TRUE(Use());
  // No frame has passed, so the button still runs the pick-up it was bound to. The action itself
  // must notice that the hand is already full.
  ASSERT_TRUE(Use());
  Frame();
  EXPECT_EQ(OneShots("pick_up"), 1);
}

TEST_F(HandTest, AnAimedThingGoneBeforeTheTapIsNotTouched) {
  auto& tile = te->CreateObject("Chunk_1_0");
  auto& bottle = ItemAhead(kWater);
  bottle.transform().SetParent(&tile.transform());
  auto& gun = Gun({0, test::kEyeHeight, 3});
  Build();
  ASSERT_EQ(Prompt(), "Water");
  // Destroy only marks the tile until the frame runs, so the bottle under it still exists when the
  // three calls below reach it. Each of them must treat it as gone.
  te->Destroy(&tile);  // the tile unloads between the decision and the tap
  water->waterLevel = 10;
  EXPECT_TRUE(Use());
  pr->UseWater();
  pr->AddToInventory();
  EXPECT_FALSE(pr->currentTakenObject);
  EXPECT_EQ(inv->GetWaterCount(), 0);
  EXPECT_FLOAT_EQ(water->waterLevel, 10);
  Frame();  // gone for good; the next decision sees the gun behind it
  EXPECT_EQ(Prompt(), "Shotgun");
  // The thing aimed at is now a gun, so drinking finds nothing it can use and the level stays at
  // 10.
  pr->UseWater();
  EXPECT_FLOAT_EQ(water->waterLevel, 10);
  ASSERT_TRUE(Use());
  EXPECT_EQ(pr->currentGunSystems.get(), &gun);
}

TEST_F(HandTest, UsingAnItemFromTheHandAppliesItAndEmptiesTheHand) {
  // Cans add 10 health up to a limit of 100: 50 becomes 60, and 95 becomes 100, not 105. Water and
  // bandage bring their level to 100 from 0 and 30. The level an item does not serve must stay as
  // it was.
  struct Case {
    test::ItemKind kind;
    float health, water;
    float healthAfter, waterAfter;
    const char* sound;
  } cases[] = {
      {kWater, 100, 0, 100, 100, "drink"},
      {kBandage, 30, 50, 100, 50, "bandage"},
      {kCans, 95, 50, 100, 50, "eat"},
      {kCans, 50, 50, 60, 50, "eat"},
  };
  Build();
  for (auto& c : cases) {
    SCOPED_TRACE(c.sound);
    auto& item = ItemAhead(c.kind);
    AimAt(item);
    Frame();
    ASSERT_TRUE(Use());  // picks it up
    Frame();             // the use button now runs the item's use
    // Set after the last frame and just before the tap, so no drain over time can alter the
    // expected numbers.
    health->healthPlayer = c.health;
    water->waterLevel = c.water;
    // The counts add up over the whole test, and "eat" occurs in two cases, so each case compares
    // with its own starting count.
    int before = OneShots(c.sound);
    ASSERT_TRUE(Use());
    EXPECT_FLOAT_EQ(health->healthPlayer, c.healthAfter);
    EXPECT_FLOAT_EQ(water->waterLevel, c.waterAfter);
    EXPECT_TRUE(item.pendingDestroy());
    EXPECT_FALSE(pr->currentTakenObject);
    EXPECT_FALSE(pr->currentTakeObject);
    EXPECT_FALSE(DropShown());
    EXPECT_TRUE(UseShown());
    // Removes the used item before the next case puts another one in the same place.
    Frame();
    EXPECT_EQ(OneShots(c.sound), before + 1);
  }
}

TEST_F(HandTest, DrinkingFromTheGroundWithAnEmptyHand) {
  auto& bottle = ItemAhead(kWater);
  Build();
  water->waterLevel = 10;
  ASSERT_TRUE(StoreShown());
  // With an empty hand the action falls back to the thing aimed at.
  pr->UseWater();
  EXPECT_FLOAT_EQ(water->waterLevel, 100);
  EXPECT_TRUE(bottle.pendingDestroy());
  EXPECT_TRUE(StoreShown());  // hand and buttons untouched
  // A second tap in the same frame finds the dying bottle gone: nothing more happens.
  water->waterLevel = 10;
  pr->UseWater();
  EXPECT_FLOAT_EQ(water->waterLevel, 10);
  // The wrong kind from the ground does nothing and plays nothing.
  ItemAhead(kBandage);
  // The frame refreshes the aim; without it the action would still look at the bottle that is
  // gone.
  Frame();
  pr->UseWater();
  EXPECT_FLOAT_EQ(water->waterLevel, 10);
  Frame();
  // Three calls, one sound: only the first call found water to drink.
  EXPECT_EQ(OneShots("drink"), 1);
}

TEST_F(HandTest, ALevelThatWasNotFoundIsSkippedAndTheItemConsumedAllTheSame) {
  // Done before Build, because the levels are looked up when the player is created and an inactive
  // object is not found.
  survival->SetActive(false);
  Build();
  EXPECT_FALSE(pr->waterSystems);
  auto& bottle = ItemAhead(kWater);
  Frame();
  pr->UseWater();
  EXPECT_TRUE(bottle.pendingDestroy());
}

TEST_F(HandTest, DroppingPushesTheBodyAlongTheViewFromTheSceneRoot) {
  auto& bottle = ItemAhead(kWater);
  Build();
  ASSERT_TRUE(Use());
  // Turned after the last frame, so the drop must read the view direction at the moment of the
  // tap. A yaw of 90 degrees turns the forward axis from +z to +x.
  camera->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // looking along +x
  ASSERT_TRUE(Tap(*dropButton));
  EXPECT_EQ(bottle.transform().parent(), nullptr);
  auto* rb = bottle.GetComponent<platform::Rigidbody>();
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_NEAR((rb->velocity() - Vector3{5, 0, 0}).magnitude(), 0, 1e-3);  // 1 kg at 5 m/s
  EXPECT_FALSE(pr->currentTakenObject);
  EXPECT_FALSE(pr->currentTakeObject);
  EXPECT_TRUE(UseShown());
  EXPECT_FALSE(DropShown());
  // Ten frames of 0.02 s at 5 m/s carry the bottle about 1 m, well past the 0.5 checked below.
  Frame(10);
  EXPECT_GT(bottle.transform().position().x, 0.5f);
}

TEST_F(HandTest, AnObjectWithoutABodyHangsWhereItWasDropped) {
  auto& bottle = ItemAhead(kPlain);
  // ItemAhead's object is removed and replaced by a box that has a collider and TakeObject but no
  // Rigidbody.
  te->DestroyImmediate(&bottle);
  auto& box = te->CreateObject("Box");
  box.layer = Layers::Items;
  box.transform().SetPosition({0, test::kEyeHeight, 2});
  box.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{0.2f, 0.2f, 0.2f});
  box.AddComponent<TakeObject>();
  Build();
  ASSERT_TRUE(Use());
  const Vector3 held = box.transform().position();
  ASSERT_TRUE(Tap(*dropButton));
  // With no body there is neither a push nor gravity, so after 20 frames the box must be where the
  // hand let it go.
  Frame(20);
  EXPECT_EQ(box.transform().parent(), nullptr);
  EXPECT_NEAR((box.transform().position() - held).magnitude(), 0, 1e-4);
}

TEST_F(HandTest, ShellsGoToTheHeldGunElseTheStoredOneAndTheBoxGoesEitherWay) {
  Build();
  // No gun anywhere: the box goes, the shells are lost.
  auto& lonely = ShellBox({0, test::kEyeHeight, 2});
  Frame();
  ASSERT_EQ(Prompt(), "Shotgun shells");
  ASSERT_TRUE(Use());
  EXPECT_TRUE(lonely.pendingDestroy());
  // The aim is cleared within the tap itself, so nothing can act on the used box before the next
  // frame decides again.
  EXPECT_FALSE(pr->hitInfo.hasCollider());
  EXPECT_FALSE(UseShown());
  EXPECT_FALSE(StoreShown());
  EXPECT_EQ(Prompt(), "");
  Frame();
  EXPECT_EQ(OneShots("pick_up"), 1);

  // A stored (inactive) gun receives them.
  auto& gun = Gun({0, test::kEyeHeight, 2});
  Frame();
  pr->AddToInventory();
  // The stored gun's object is inactive, so the search for a gun to load has to include inactive
  // objects.
  ASSERT_FALSE(gun.gameObject().activeSelf());
  ShellBox({0, test::kEyeHeight, 2});
  Frame();
  ASSERT_TRUE(Use());
  // The gun starts with 5 shells and a box adds 12, which makes 17.
  EXPECT_EQ(gun.totalAmmo(), 5 + 12);

  // In the hand, a second gun lying about gets nothing.
  auto& other = Gun({20, 0, 0});
  Tap(*gunSlot);
  ASSERT_EQ(pr->currentGunSystems.get(), &gun);
  ShellBox({0, test::kEyeHeight, 2});
  Frame();
  ASSERT_TRUE(UseShown());
  ASSERT_FALSE(StoreShown());
  ASSERT_TRUE(Use());
  // Two boxes have reached this gun by now, 5 + 12 + 12 = 29.
  EXPECT_EQ(gun.totalAmmo(), 5 + 24);
  EXPECT_EQ(other.totalAmmo(), 5);
}

class DoorTest : public PlayerTest {
 protected:
  // Within the door tests this name hides the Tap that takes a button. A failed ASSERT in here
  // leaves only this function, and the test itself carries on.
  void Tap(GameObject& leaf) {
    AimAt(leaf);
    Frame();
    ASSERT_EQ(Prompt(), "Door");
    ASSERT_TRUE(Use());
  }
  // The animation sits on the leaf's parent, not on the leaf that is aimed at. The parent and its
  // animation must exist, since nothing is checked for null.
  static platform::Tween& TweenOf(GameObject& leaf) {
    return *leaf.transform()
                .parent()
                ->gameObject()
                .GetComponent<platform::TweenAnimation>()
                ->tween();
  }
};

TEST_F(DoorTest, ADoorOpensAndClosesAndIgnoresTapsWhileMoving) {
  auto& leaf = Door({0, test::kEyeHeight, 2});
  Build();
  Tap(leaf);
  EXPECT_TRUE(pr->isDoorOpen);
  EXPECT_EQ(pr->currentDoorTween.get(), &TweenOf(leaf));
  Frame(10);
  float halfway = TweenOf(leaf).position();
  ASSERT_GT(halfway, 0);
  // Called directly, since the moving leaf may no longer be under the aim. While the tween plays,
  // neither the flag nor the direction may change.
  pr->ToggleDoor();  // while it swings
  EXPECT_TRUE(pr->isDoorOpen);
  EXPECT_FALSE(TweenOf(leaf).isBackwards());
  Frame(60);
  EXPECT_FLOAT_EQ(TweenOf(leaf).position(), 1);
  // Swung open, it no longer blocks the ray where it stood; aim at it where it is now.
  pr->ToggleDoor();
  EXPECT_FALSE(pr->isDoorOpen);
  EXPECT_TRUE(TweenOf(leaf).isBackwards());
  Frame(60);
  EXPECT_FLOAT_EQ(TweenOf(leaf).position(), 0);
}

// One flag serves both doors, so it tells what the last tap did, not the state of the door aimed
// at. That is why B needs two taps while A stays open.
TEST_F(DoorTest, TwoDoorsShareOneOpenFlag) {
  auto& a = Door({-1.5f, test::kEyeHeight, 2}, 0.2f);
  auto& b = Door({1.5f, test::kEyeHeight, 2}, 0.2f);
  Build();
  Tap(a);
  // The third argument gives these doors a 0.2 s swing, so 20 frames, 0.4 s, are enough to finish
  // it.
  Frame(20);
  ASSERT_FLOAT_EQ(TweenOf(a).position(), 1);
  // B is closed, but the flag says open: the first tap plays B backwards from its start.
  Tap(b);
  EXPECT_FALSE(pr->isDoorOpen);
  Frame(20);
  EXPECT_FLOAT_EQ(TweenOf(b).position(), 0);
  EXPECT_FLOAT_EQ(TweenOf(a).position(), 1);
  // The flag is now false, so this tap sets it and plays B forwards.
  Tap(b);
  EXPECT_TRUE(pr->isDoorOpen);
  Frame(20);
  EXPECT_FLOAT_EQ(TweenOf(b).position(), 1);
}

TEST_F(DoorTest, ADoorWithoutAnAnimationActsOnTheDoorBefore) {
  auto& a = Door({-1.5f, test::kEyeHeight, 2}, 0.2f);
  auto& bare = Tagged("BareDoor", "Door", {1.5f, test::kEyeHeight, 2});
  Build();
  Tap(a);
  Frame(20);
  Tap(bare);
  // The bare door has no tween of its own, so the one kept from A stays current. With the flag at
  // open, the tap plays A backwards and closes it.
  EXPECT_EQ(pr->currentDoorTween.get(), &TweenOf(a));
  EXPECT_FALSE(pr->isDoorOpen);
  Frame(20);
  EXPECT_FLOAT_EQ(TweenOf(a).position(), 0);
}

// Puts two tweens on the fade object, so a test sees whether all of its animations play, and one
// on a child that must stay still. Tests call Build themselves and can change the player's
// references before it.
class BedTest : public PlayerTest {
 protected:
  BedTest() {
    auto& skyObject = te->CreateObject("Sky");
    sky = &skyObject.AddComponent<platform::SkyCore>();
    // The clock moves only when the bed or a test moves it, so the hours can be compared exactly.
    sky->progressTime = false;
    fade = &te->CreateObject("Fade");
    for (int i = 0; i < 2; ++i) {
      auto& anim = fade->AddComponent<platform::TweenAnimation>();
      platform::TweenSettings s;
      s.property = platform::TweenProperty::LocalScale;
      s.from = {1, 1, 1};
      s.to = {2, 2, 2};
      s.duration = 0.5f;
      anim.SetTween(s);
      anims.push_back(&anim);
    }
    // A child's animation is not the bed's.
    childAnim =
        &te->CreateObject("Child", &fade->transform()).AddComponent<platform::TweenAnimation>();
    childAnim->SetTween({});
    pr->bedAnimationObject = fade;
    pr->nimbraCore = sky;
    bed = &Tagged("Bed", "Bed", {0, test::kEyeHeight, 2}, {2, 0.5f, 1});
  }
  void Sleep() {
    Frame();
    ASSERT_EQ(Prompt(), "Bed");
    ASSERT_TRUE(Use());
  }

  platform::SkyCore* sky;
  GameObject* fade;
  std::vector<platform::TweenAnimation*> anims;
  platform::TweenAnimation* childAnim;
  GameObject* bed;
};

TEST_F(BedTest, SleepingMovesTheClockEightHoursAndRefillsStaminaAStepAtATime) {
  Build();
  sky->SetTimeline(20);
  stamina->staminaLevel = 5;
  Sleep();
  for (auto* a : anims) EXPECT_TRUE(a->IsPlaying());
  EXPECT_FALSE(childAnim->IsPlaying());
  // At 0.02 s a frame, this stops short of 1 s, when the clock and stamina change together.
  Frame(45);  // 0.9 s
  EXPECT_FLOAT_EQ(sky->timeline(), 20);
  EXPECT_FLOAT_EQ(stamina->staminaLevel, 5);
  Frame(10);
  // 1.1 s after the tap the hours have been added: 20 + 8 = 28, and 28 - 24 = 4.
  EXPECT_FLOAT_EQ(sky->timeline(), 4);
  EXPECT_FLOAT_EQ(stamina->staminaLevel, 100);
  for (auto* a : anims) EXPECT_FALSE(a->tween()->isBackwards());
  // Reaches 2.1 s, past the moment when the fade turns back. The 30 frames after it, 0.6 s, cover
  // the 0.5 s tween.
  Frame(50);
  for (auto* a : anims) EXPECT_TRUE(a->tween()->isBackwards());
  Frame(30);
  for (auto* a : anims) EXPECT_FLOAT_EQ(a->tween()->position(), 0);
  EXPECT_EQ(water->waterLevel, 100);
}

TEST_F(BedTest, SixteenBecomesTwentyFourAndPauseDoesNotStopTheSequence) {
  Build();
  sky->SetTimeline(16);
  Sleep();
  Frame(55);
  // 16 + 8 is exactly 24 and stays 24; only a sum above that wraps, as 16.5 + 8 = 24.5 becomes 0.5
  // below.
  EXPECT_FLOAT_EQ(sky->timeline(), 24);

  sky->SetTimeline(16.5f);
  stamina->staminaLevel = 0;
  Frame();
  ASSERT_TRUE(Use());
  // The scale drops to 0 right after the tap, so every step of this sleep has to run on unscaled
  // time.
  te->SetTimeScale(0);
  Frame(55);
  EXPECT_FLOAT_EQ(sky->timeline(), 0.5f);
  EXPECT_FLOAT_EQ(stamina->staminaLevel, 100);
  Frame(50);
  for (auto* a : anims) EXPECT_TRUE(a->tween()->isBackwards());
}

TEST_F(BedTest, WithoutTheSkyOrAnimationsNothingHappens) {
  // Without a sky from the start the tap does nothing at all, so even stamina stays at 5. This
  // differs from a sky that goes away once the sequence is running.
  pr->nimbraCore = nullptr;
  Build();
  sky->SetTimeline(10);
  stamina->staminaLevel = 5;
  Sleep();
  Frame(110);
  EXPECT_FLOAT_EQ(sky->timeline(), 10);
  EXPECT_FLOAT_EQ(stamina->staminaLevel, 5);
  for (auto* a : anims) EXPECT_FALSE(a->IsPlaying());
}

TEST_F(BedTest, TheSkyGoneMidwayStillRefillsStaminaWithoutACrash) {
  Build();
  stamina->staminaLevel = 5;
  Sleep();
  // Removed after the tap but before the step at 1 s, so that step must check the sky again, skip
  // the clock and still refill stamina.
  te->Destroy(&sky->gameObject());
  Frame(110);
  EXPECT_FLOAT_EQ(stamina->staminaLevel, 100);
}

using CanisterTest = PlayerCarTest;

TEST_F(CanisterTest, RefuellingIsCappedAtTheTankAndTheCanisterIsUsedUp) {
  auto& can = Canister<CanisterFuel>({-2.2f, 1.7f, 3.5f}, 10);
  Build();
  AimAt(can);
  Frame();
  ASSERT_TRUE(Use());
  AimAt(*fuelCap);
  Frame();
  ASSERT_EQ(Prompt(), "REFUEL");
  ASSERT_FALSE(StoreShown());
  ASSERT_TRUE(Use());
  // The tank starts at 95 and the canister holds 10; 105 is cut to 100 and the rest is lost with
  // the canister.
  EXPECT_FLOAT_EQ(rig.vc->fuelLevel, 100);
  EXPECT_TRUE(can.pendingDestroy());
  EXPECT_FALSE(pr->currentTakenObject);
  EXPECT_FALSE(DropShown());
  Frame();
  EXPECT_EQ(OneShots("refuel"), 1);
}

TEST_F(CanisterTest, OilIsAddedUpToItsMaximum) {
  auto& can = Canister<CanisterOil>({-2.2f, 1.7f, 3.5f}, 10);
  Build();
  AimAt(can);
  Frame();
  ASSERT_EQ(Prompt(), "Oil");
  ASSERT_TRUE(Use());
  AimAt(*bonnet);
  Frame();
  ASSERT_EQ(Prompt(), "Fill the oil");
  ASSERT_TRUE(Use());
  EXPECT_FLOAT_EQ(oil->currentOilLevel, 60);
  EXPECT_TRUE(can.pendingDestroy());
  Frame();
  EXPECT_EQ(OneShots("fill_oil"), 1);

  auto& big = Canister<CanisterOil>({-2.2f, 1.7f, 3.5f}, 70);
  AimAt(big);
  Frame();
  ASSERT_TRUE(Use());
  // Called without aiming at the bonnet: the action needs only the held canister. 60 + 70 = 130 is
  // cut to 100.
  pr->RefillOil();
  EXPECT_FLOAT_EQ(oil->currentOilLevel, 100);
}

TEST_F(CanisterTest, TheWrongCanisterOrNoCarDoesNothing) {
  auto& can = Canister<CanisterOil>({-2.2f, 1.7f, 3.5f}, 10);
  Build();
  AimAt(can);
  Frame();
  ASSERT_TRUE(Use());
  // The action checks the kind of canister itself, so a call that does not come from the matching
  // prompt neither uses up the oil nor changes the fuel.
  pr->RefuelCar();  // an oil canister does not go into the tank
  EXPECT_EQ(pr->currentTakenObject.get(), &can);
  EXPECT_FLOAT_EQ(rig.vc->fuelLevel, 95);
  // The oil system is cleared after creation had found it, and the right canister must then stay
  // in the hand, unused.
  pr->oilSystems = nullptr;  // as in a scene without the car's oil
  pr->RefillOil();
  EXPECT_EQ(pr->currentTakenObject.get(), &can);
  EXPECT_FALSE(can.pendingDestroy());
}

TEST_F(CanisterTest, GettingInTheCarCallsTheCarWithThePlayer) {
  Build();
  AimAtCarBody();
  Frame();
  ASSERT_EQ(Prompt(), "GET IN THE CAR");
  // The car is noted when it is aimed at, one frame before the tap that gets in.
  EXPECT_EQ(pr->currentCar.get(), cee);
  ASSERT_TRUE(Use());
  // Getting in puts the player object away and shows the car's controls in its place.
  EXPECT_FALSE(player->activeSelf());
  EXPECT_TRUE(carUI->activeSelf());
}

}  // namespace
}  // namespace mm
