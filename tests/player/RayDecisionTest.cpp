// The per-frame decision: what the ray hits and what the hand holds set the prompt, the use
// button's one action and the use and store buttons.
#include <gtest/gtest.h>

#include "player/PlayerTestSupport.h"

namespace mm {
namespace {

using test::kBandage;
using test::kCans;
using test::kEyeHeight;
using test::kPlain;
using test::kWater;
using test::PlayerCarTest;
using test::PlayerTest;

// The fixture adds nothing to PlayerTest; it gives these tests their own suite name.
class RayTest : public PlayerTest {};

// Each of the eight cases puts one thing ahead, lets a frame decide, then takes the thing with the
// bound button. The store flag is false for the two canisters: they can be carried but not stored.
TEST_F(RayTest, ItemsOnTheGroundShowTheirTermAndBindThePickUp) {
  struct Case {
    const char* what;
    std::function<GameObject&()> make;
    const char* prompt;
    bool store;
  } cases[] = {
      {"water", [&]() -> GameObject& { return ItemAhead(kWater); }, "Water", true},
      {"water and cans",
       [&]() -> GameObject& {
         // Both the water and the cans flag are set, and the prompt names the water, so water wins
         // over canned food when the target is on the ground.
         return ItemAhead({true, false, true});
       },
       "Water", true},
      {"bandage", [&]() -> GameObject& { return ItemAhead(kBandage); }, "Bandages", true},
      {"cans", [&]() -> GameObject& { return ItemAhead(kCans); }, "Canned food", true},
      {"plain", [&]() -> GameObject& { return ItemAhead(kPlain); }, "Предмет", true},
      {"fuel",
       [&]() -> GameObject& {
         return Canister<CanisterFuel>({0, kEyeHeight, 2}, 10);
       },
       "Gasoline", false},
      {"oil",
       [&]() -> GameObject& {
         return Canister<CanisterOil>({0, kEyeHeight, 2}, 10);
       },
       "Oil", false},
      {"gun",
       [&]() -> GameObject& {
         return Gun({0, kEyeHeight, 2}).gameObject();
       },
       "Shotgun", true},
  };
  // The scene comes alive before any item exists, so each pass needs its own Frame before the
  // decision can see the new item.
  Build();
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& thing = c.make();
    Frame();
    EXPECT_EQ(Prompt(), c.prompt);
    EXPECT_TRUE(UseShown());
    EXPECT_EQ(StoreShown(), c.store);
    // One listener after every case shows that a new binding replaces the last one. Bindings that
    // piled up would make a single tap run several pick-ups.
    EXPECT_EQ(useButton->onClick.listenerCount(), 1);
    ASSERT_TRUE(Use());
    EXPECT_EQ(pr->currentTakenObject.get(), &thing);
    // The hand is emptied before its object goes. DestroyImmediate then clears the spot at once,
    // so the next case's item is the only thing in the ray's way.
    ASSERT_TRUE(Tap(*dropButton));
    te->DestroyImmediate(&thing);
    Frame();
  }
}

// Marker terms go through the translation, while the plain item's text is a fixed string: it reads
// the same here in Russian as in the table above, where no language was set.
TEST_F(RayTest, PromptsAreTranslatedButThePlainItemTextIsNot) {
  ASSERT_TRUE(translation->SetLanguage("Russian"));
  auto& bottle = ItemAhead(kWater);
  Build();
  EXPECT_EQ(Prompt(), "Вода");
  te->DestroyImmediate(&bottle);
  ItemAhead(kPlain);
  Frame();
  EXPECT_EQ(Prompt(), "Предмет");
}

TEST_F(RayTest, AnItemBeyondTheRayIsNotAimedAtAndTheDebugRayTurnsRed) {
  // The box reaches 0.1 towards the camera, so at 5.5 its near face is at 5.4, past the ray's
  // length of 5.
  ItemAhead(kWater, 5.5f);
  Build();
  EXPECT_TRUE(Idle());
  ASSERT_FALSE(rendering.debugRays().empty());
  // This refers into the list of debug rays, which holds one frame's rays only, so it has to be
  // read before the next Frame.
  const auto& miss = rendering.debugRays().back();
  EXPECT_EQ(miss.color, Color::red());
  EXPECT_NEAR(miss.direction.magnitude(), 5, 1e-4);
  EXPECT_NEAR((miss.start - camera->transform().position()).magnitude(), 0, 1e-5);

  // The bottle stays at 5.5 behind the bandage; only the nearer box is within reach.
  ItemAhead(kBandage, 4.5f);
  Frame();
  EXPECT_EQ(Prompt(), "Bandages");
  const auto& hit = rendering.debugRays().back();
  EXPECT_EQ(hit.color, Color::green());
  EXPECT_NEAR(hit.direction.magnitude(), 4.4f, 1e-3);  // to the box's near face
  EXPECT_EQ(rendering.debugRays().size(), 1u);         // cast B alone, this frame only
}

// The bottle is well within reach in both halves, so the mask alone decides: neither a mask of the
// Default layer nor an empty one lets the ray find it.
TEST_F(RayTest, TheLayerMaskLimitsWhatTheRayFinds) {
  pr->raycastLayer = Layers::Bit(Layers::Default);
  ItemAhead(kWater);
  Build();
  EXPECT_TRUE(Idle());
  pr->raycastLayer = 0;
  Frame();
  EXPECT_TRUE(Idle());
}

// A miss clears what the player sees but not currentTakeObject. A set marker therefore doesn't
// prove that something is aimed at or held, and code that reads it has to check the hand or the
// ray as well.
TEST_F(RayTest, AimingAtABottleAndAwayKeepsItsMarker) {
  auto& bottle = ItemAhead(kWater);
  Build();
  AimAtSky();
  Frame();
  EXPECT_TRUE(Idle());
  EXPECT_EQ(pr->currentTakeObject.get(), bottle.GetComponent<TakeObject>());
}

// With the gun in the hand the bottle ahead is passed over, and the store button shows for the gun
// itself. At shells the two buttons swap: use appears and store goes.
TEST_F(RayTest, WithTheGunOnlyShellBoxesCount) {
  Gun({0, kEyeHeight, 2});
  Build();
  ASSERT_TRUE(Use());
  // The shells stand to the side, so the first frame meets only the bottle straight ahead.
  auto& box = ShellBox({-1, kEyeHeight, 2});
  ItemAhead(kWater, 3);
  Frame();
  EXPECT_EQ(Prompt(), "");
  EXPECT_FALSE(UseShown());
  EXPECT_TRUE(StoreShown());
  AimAt(box);
  Frame();
  EXPECT_EQ(Prompt(), "Shotgun shells");
  EXPECT_TRUE(UseShown());
  EXPECT_FALSE(StoreShown());
  EXPECT_EQ(useButton->onClick.listenerCount(), 1);
}

// Only shells are offered to a hand with a plain item. Every other target leaves the idle display,
// with the drop button still there.
TEST_F(RayTest, APlainItemInTheHandKeepsWhatThePickUpLeftExceptAtShells) {
  auto& stone = ItemAhead(kPlain);
  auto& door = Door({1.5f, kEyeHeight, 2});
  auto& box = ShellBox({-1.5f, kEyeHeight, 2});
  Build();
  Hold(stone);
  // The second target is the very stone in the hand, which offers nothing either.
  for (auto* target : {&door, &stone}) {
    AimAt(*target);
    Frame();
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(DropShown());
  }
  AimAt(box);
  Frame();
  EXPECT_EQ(Prompt(), "Shotgun shells");
  EXPECT_TRUE(UseShown());
  // Looking away again: the frame ends before cast B, the shells' prompt stays.
  AimAtSky();
  Frame();
  EXPECT_EQ(Prompt(), "Shotgun shells");
}

// What a held consumable can do depends on the target: nothing hit means use it, a door or another
// item means no action.
TEST_F(RayTest, AConsumableInTheHand) {
  auto& bottle = ItemAhead(kWater);
  auto& door = Door({1.5f, kEyeHeight, 2});
  auto& other = ItemAhead(kBandage, 3);
  // ItemAhead placed the roll behind the bottle; moving it aside makes it a target of its own.
  other.transform().SetPosition({-1.5f, kEyeHeight, 2});
  Build();
  Hold(bottle);
  // At the sky: no prompt, the use button drinks, the store button shows.
  AimAtSky();
  Frame();
  EXPECT_EQ(Prompt(), "");
  EXPECT_TRUE(UseShown());
  EXPECT_TRUE(StoreShown());
  EXPECT_EQ(useButton->onClick.listenerCount(), 1);
  // At a door or another item: nothing to do.
  AimAt(door);
  Frame();
  EXPECT_TRUE(Idle());
  AimAt(other);
  Frame();
  EXPECT_TRUE(Idle());
  // Aiming at the roll must not replace the held bottle's marker, or the next tap would be judged
  // by the wrong item.
  EXPECT_EQ(pr->currentTakeObject.get(), bottle.GetComponent<TakeObject>());
  // The last frame left no action, so a frame at the sky has to offer the drink again before the
  // tap.
  AimAtSky();
  Frame();
  // The level is lowered first so that the rise to 100 can only come from the drink.
  water->waterLevel = 1;
  ASSERT_TRUE(Use());
  EXPECT_FLOAT_EQ(water->waterLevel, 100);
  EXPECT_TRUE(bottle.pendingDestroy());
}

// The bed is offered to an empty hand, but the fuel and oil targets are not: they need a canister.
TEST_F(RayTest, TaggedTargetsNeedTheirHandStateElseIdle) {
  auto& bed = Tagged("Bed", "Bed", {0, kEyeHeight, 2});
  auto& fuel = Tagged("Filler", "Fuel", {1.5f, kEyeHeight, 2});
  auto& oil = Tagged("Bonnet", "Oil", {-1.5f, kEyeHeight, 2});
  Build();
  EXPECT_EQ(Prompt(), "Bed");
  AimAt(fuel);
  pr->currentCar = nullptr;
  Frame();
  EXPECT_TRUE(Idle());
  AimAt(oil);
  Frame();
  EXPECT_TRUE(Idle());
  // With a consumable in the hand too.
  auto& can = ItemAhead(kCans, 1.5f);
  Hold(can);
  // The can in the hand takes the bed's offer away too, though the same bed was prompted at the
  // start.
  for (auto* t : {&bed, &fuel, &oil}) {
    AimAt(*t);
    Frame();
    EXPECT_TRUE(Idle()) << t->name;
  }
}

// Being hit isn't enough to be a target: the wall stops the ray but has neither a tag nor a
// marker.
TEST_F(RayTest, AnUntaggedObjectWithoutAMarkerIsNoTarget) {
  Tagged("Wall", "Untagged", {0, kEyeHeight, 2}, {4, 3, 0.2f});
  Build();
  EXPECT_TRUE(Idle());
  // A marker on a parent counts.
  auto& crate = te->CreateObject("Crate");
  crate.AddComponent<TakeObject>().isCans = true;
  // The lid at 1.5 is in front of the wall at 2, so the ray meets it first. It has no marker
  // itself; the one on its parent is found by looking up the hierarchy.
  auto& lid = Tagged("Lid", "Untagged", {0, kEyeHeight, 1.5f}, {0.3f, 0.3f, 0.3f});
  lid.transform().SetParent(&crate.transform());
  Frame();
  EXPECT_EQ(Prompt(), "Canned food");
  ASSERT_TRUE(Use());
  // The object that owns the marker goes to the hand, not the child that the ray struck.
  EXPECT_EQ(pr->currentTakenObject.get(), &crate);
}

// The pairs are strict in both directions: fuel to the fuel target and oil to the oil target.
// Crossed pairs, a door and the sky give the idle display.
TEST_F(RayTest, CanistersOnlyMeetTheirOwnTargets) {
  auto& fuelCan = Canister<CanisterFuel>({0, kEyeHeight, 2}, 10);
  auto& fuel = Tagged("Filler", "Fuel", {1.5f, kEyeHeight, 2});
  auto& oil = Tagged("Bonnet", "Oil", {-1.5f, kEyeHeight, 2});
  auto& door = Door({0, kEyeHeight, -2});
  Build();
  Hold(fuelCan);
  EXPECT_FALSE(UseShown());
  for (auto* t : {&oil, &door}) {
    AimAt(*t);
    Frame();
    EXPECT_TRUE(Idle()) << t->name;
  }
  AimAtSky();
  Frame();
  EXPECT_TRUE(Idle());
  AimAt(fuel);
  Frame();
  EXPECT_EQ(Prompt(), "REFUEL");
  EXPECT_TRUE(UseShown());
  EXPECT_FALSE(StoreShown());

  // An oil canister at the oil target.
  ASSERT_TRUE(Tap(*dropButton));
  // The first canister goes at once, so that the second can take the same place without the ray
  // finding the old one.
  te->DestroyImmediate(&fuelCan);
  auto& oilCan = Canister<CanisterOil>({0, kEyeHeight, 2}, 10);
  Hold(oilCan);
  AimAt(fuel);
  Frame();
  EXPECT_TRUE(Idle());
  AimAt(oil);
  Frame();
  EXPECT_EQ(Prompt(), "Fill the oil");
  EXPECT_TRUE(UseShown());
  EXPECT_FALSE(StoreShown());
}

// The bottle's marker is still set while the canister is in the hand. Whether the hand holds a
// consumable must therefore follow from the held object and not from the marker alone.
TEST_F(RayTest, ACanisterIsNeverTakenForTheItemAimedAtBeforeIt) {
  // Aim at a bottle first (its marker stays), then pick up a canister beside it.
  auto& bottle = ItemAhead(kWater);
  auto& can = Canister<CanisterFuel>({1.2f, kEyeHeight, 2}, 10);
  Build();
  ASSERT_EQ(pr->currentTakeObject.get(), bottle.GetComponent<TakeObject>());
  Hold(can);
  ASSERT_EQ(pr->currentTakeObject.get(), bottle.GetComponent<TakeObject>());
  EXPECT_FALSE(pr->HoldsConsumable());
  EXPECT_TRUE(pr->HoldsCanister());
  // No drink is offered at the sky, and nothing can be stored.
  AimAtSky();
  Frame();
  EXPECT_TRUE(Idle());
  water->waterLevel = 3;
  // Both methods are called directly, past the hidden buttons, so they have to refuse by
  // themselves. Going by the old marker would lift the level from 3 to 100 or count one water in
  // the inventory.
  pr->UseWater();
  pr->AddToInventory();
  EXPECT_EQ(pr->currentTakenObject.get(), &can);
  EXPECT_FALSE(can.pendingDestroy());
  EXPECT_FLOAT_EQ(water->waterLevel, 3);
  EXPECT_EQ(inv->GetWaterCount(), 0);
}

// Without physics the ray can't hit anything, and the decision has to treat that as a miss in each
// of the three frames.
TEST_F(RayTest, WithoutAPhysicsWorldEverythingIsOutOfReach) {
  test::TestEngine bare;
  // Only what the decision needs: no physics, no translation, no rendering.
  auto& body = bare->CreateObject("Player");
  // The body stays inactive until the camera, buttons and hand are assigned, so the component
  // doesn't start with its fields half set.
  body.SetActive(false);
  auto& p = body.AddComponent<PlayerRaycast>();
  p.raycastCamera =
      bare->CreateObject("Camera", &body.transform()).AddComponent<platform::Camera>();
  for (auto* b : {&p.useButton, &p.DropButton, &p.takeToInventoryButton})
    *b = &bare->CreateObject("Button").AddComponent<platform::Button>();
  p.takePosition = &bare->CreateObject("Hand");
  body.SetActive(true);
  bare->RunFrames(3, test::kFrame);
  EXPECT_FALSE(p.useButton->gameObject().activeSelf());
  EXPECT_FALSE(p.hitInfo.hasCollider());
}

class RayCarTest : public PlayerCarTest {
 protected:
  // Places an item beside the car, aims at it and takes it with the bound button. A failed ASSERT
  // leaves only this helper, so the calling test goes on.
  void HoldNew(test::ItemKind kind) {
    auto& item = Item({-2.2f, 1.7f, 3.2f}, kind);
    AimAt(item);
    Frame();
    ASSERT_TRUE(Use());
  }
};

// The prompt and the effect follow different orders. For an item with both flags the prompt goes
// by the cans and says REFUEL, while the tap goes by the water and drinks it. The car's fuel stays
// at 95 in all four cases.
TEST_F(RayCarTest, AConsumableAtTheCarIsPouredOrCannedFoodRefuelledAndUsedAsItself) {
  struct Case {
    const char* what;
    test::ItemKind kind;
    const char* prompt;
  } cases[] = {
      {"water", kWater, "POUR"},
      {"bandage", kBandage, "POUR"},
      {"cans", kCans, "REFUEL"},
      {"water and cans", {true, false, true}, "REFUEL"},
  };
  Build();
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    HoldNew(c.kind);
    AimAtCarBody();
    // Cleared so that the check below can tell whether the frame sets a car. With a consumable in
    // the hand it must not.
    pr->currentCar = nullptr;
    Frame();
    EXPECT_EQ(Prompt(), c.prompt);
    EXPECT_TRUE(UseShown());
    EXPECT_TRUE(StoreShown());
    EXPECT_FALSE(pr->currentCar);  // left as it was
    // Both levels start at 1, so whichever one the item raises can be told from the other.
    water->waterLevel = 1;
    health->healthPlayer = 1;
    ASSERT_TRUE(Use());
    EXPECT_FALSE(pr->currentTakenObject);
    EXPECT_TRUE(water->waterLevel > 1 || health->healthPlayer > 1);
    EXPECT_EQ(water->waterLevel > 1, c.kind.water);  // water first, whatever else is set
    EXPECT_TRUE(player->activeSelf());               // not in the car
    EXPECT_FLOAT_EQ(rig.vc->fuelLevel, 95);
  }
}

// The decision runs 200 times on the same car, and a handler added in each frame would show up in
// the count.
TEST_F(RayCarTest, ManyFramesAtTheCarKeepOneEnterHandler) {
  Build();
  AimAtCarBody();
  Frame(200);
  EXPECT_EQ(Prompt(), "GET IN THE CAR");
  EXPECT_EQ(useButton->onClick.listenerCount(), 1);
  EXPECT_FALSE(StoreShown());
  ASSERT_TRUE(Use());
  EXPECT_FALSE(player->activeSelf());
}

// The door's handler must go when the car's comes, or one tap would open the door and enter the
// car together.
TEST_F(RayCarTest, FromADoorToTheCarOnlyEnteringIsBound) {
  auto& leaf = Door({-3.5f, 1.7f, 2.2f});
  Build();
  AimAt(leaf);
  Frame();
  ASSERT_EQ(Prompt(), "Door");
  AimAtCarBody();
  Frame();
  ASSERT_EQ(Prompt(), "GET IN THE CAR");
  EXPECT_EQ(useButton->onClick.listenerCount(), 1);
  ASSERT_TRUE(Use());
  EXPECT_FALSE(player->activeSelf());
  EXPECT_FALSE(pr->isDoorOpen);
  // The animation sits on the leaf's parent, so it is looked up there.
  auto* tween = leaf.transform().parent()->gameObject().GetComponent<platform::TweenAnimation>();
  EXPECT_FALSE(tween->IsPlaying());
}

// With a handler wired by the scene, aiming at the car still sets the prompt and currentCar but
// leaves the button's bindings alone. That is why the pick-up's listener is still the one counted.
TEST_F(RayCarTest, AUseButtonWiredByTheSceneKeepsItsHandlers) {
  int sceneTaps = 0;
  useButton->onClick.AddSceneHandler([&] { ++sceneTaps; });
  Build();
  auto& bottle = Item({-2.2f, 1.7f, 3.2f}, kWater);
  AimAt(bottle);
  Frame();
  ASSERT_EQ(useButton->onClick.listenerCount(), 1);  // bound to the pick-up
  AimAtCarBody();
  Frame(3);
  EXPECT_EQ(Prompt(), "GET IN THE CAR");
  EXPECT_EQ(useButton->onClick.sceneHandlerCount(), 1);
  EXPECT_EQ(useButton->onClick.listenerCount(), 1);  // the pick-up's, left as it was
  EXPECT_EQ(pr->currentCar.get(), cee);
}

// The car body and its fuel cap are separate targets. The body offers a canister nothing and isn't
// remembered as the current car; the cap takes the fuel.
TEST_F(RayCarTest, ACanisterAtTheCarBodyOffersNothingItsTargetsDo) {
  auto& can = Canister<CanisterFuel>({-2.2f, 1.7f, 3.5f}, 10);
  Build();
  AimAt(can);
  Frame();
  ASSERT_TRUE(Use());
  AimAtCarBody();
  Frame();
  EXPECT_EQ(Prompt(), "");
  EXPECT_FALSE(UseShown());
  EXPECT_FALSE(StoreShown());
  EXPECT_FALSE(pr->currentCar);
  AimAt(*fuelCap);
  Frame();
  EXPECT_EQ(Prompt(), "REFUEL");
  ASSERT_TRUE(Use());
  // The level was below full before the tap; the test of consumables at the car sees 95 in a car
  // that nobody refuelled.
  EXPECT_FLOAT_EQ(rig.vc->fuelLevel, 100);
}

// Unlike the item's marker, the car is forgotten on a miss. EnterCar depends on it, so a call that
// comes after looking away has no car to enter.
TEST_F(RayCarTest, LookingAwayFromTheCarForgetsIt) {
  Build();
  AimAtCarBody();
  Frame();
  ASSERT_EQ(pr->currentCar.get(), cee);
  AimAtSky();
  Frame();
  EXPECT_FALSE(pr->currentCar);
  pr->EnterCar();  // a late tap does nothing
  EXPECT_TRUE(player->activeSelf());
}

}  // namespace
}  // namespace mm
