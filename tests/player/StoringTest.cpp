// Storing things in the inventory and taking them out again.
#include <gtest/gtest.h>

#include "player/PlayerTestSupport.h"

namespace mm {
namespace {

using test::kBandage;
using test::kCans;
using test::kEyeHeight;
using test::kPlain;
using test::kWater;

// Adds two probes to the player fixture: one plants a known prompt, the other counts the sounds
// played so far.
class StoreTest : public test::PlayerTest {
 protected:
  // Overwrites the prompt with a text the game doesn't use, so a later check can tell whether the
  // code under test wrote to it.
  void SetInteractTextForTest(const char* text) { prompt->text = text; }
  // Counts the one-shot events the mixer has recorded. The number only means something as a
  // difference, so tests take it before and after a step.
  int Sounds() const {
    int n = 0;
    for (auto& e : mixer.events())
      if (e.kind == AudioEvent::Kind::OneShot) ++n;
    return n;
  }
};

// The inventory isn't reset between cases, so the expected counts are running totals. The last
// item has both flags and adds only a water: 2, 1, 1 after 1, 1, 1.
TEST_F(StoreTest, TheItemInTheHandGoesToItsSlot) {
  struct Case {
    const char* what;
    test::ItemKind kind;
    int water, bandage, cans;
  } cases[] = {
      {"water", kWater, 1, 0, 0},
      {"bandage", kBandage, 1, 1, 0},
      {"cans", kCans, 1, 1, 1},
      {"water and cans", {true, false, true}, 2, 1, 1},
  };
  Build();
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& item = ItemAhead(c.kind);
    Hold(item);
    Frame();
    SetInteractTextForTest("kept");
    // Whether the use button shows depends on the frame before, so its state is recorded rather
    // than assumed; storing has to leave it as it was.
    const bool useShown = UseShown();
    const int sounds = Sounds();
    ASSERT_TRUE(Tap(*storeButton));
    EXPECT_EQ(inv->GetWaterCount(), c.water);
    EXPECT_EQ(inv->GetBandageCount(), c.bandage);
    EXPECT_EQ(inv->GetCansCount(), c.cans);
    EXPECT_TRUE(item.pendingDestroy());
    EXPECT_FALSE(pr->currentTakenObject);
    EXPECT_FALSE(pr->currentTakeObject);
    EXPECT_FALSE(DropShown());
    EXPECT_FALSE(StoreShown());
    EXPECT_EQ(UseShown(), useShown);
    EXPECT_EQ(Prompt(), "kept");
    // The frame gives a late sound the chance to reach the mixer before the count is compared.
    Frame();
    EXPECT_EQ(Sounds(), sounds);
  }
  EXPECT_TRUE(Shown(*waterSlot));
  EXPECT_EQ(inv->waterButtonText->text, "2");
}

// Having no flag set, the stone has no slot to go to. The refusal must change nothing, neither the
// hand nor the button, and no count may rise.
TEST_F(StoreTest, APlainItemInTheHandStaysThere) {
  auto& stone = ItemAhead(kPlain);
  Build();
  Hold(stone);
  storeButton->gameObject().SetActive(true);  // whatever its state, storing leaves it
  pr->AddToInventory();
  EXPECT_EQ(pr->currentTakenObject.get(), &stone);
  EXPECT_FALSE(stone.pendingDestroy());
  EXPECT_TRUE(StoreShown());
  EXPECT_EQ(inv->GetWaterCount() + inv->GetBandageCount() + inv->GetCansCount(), 0);
}

// Storing from the ground differs from storing from the hand: the prompt and both buttons stay
// until the next frame decides again.
TEST_F(StoreTest, TheItemAimedAtIsStoredAndTheButtonsWaitForTheNextFrame) {
  Build();
  for (int i = 1; i <= 3; ++i) {
    auto& roll = ItemAhead(kBandage);
    Frame();
    ASSERT_TRUE(StoreShown());
    ASSERT_TRUE(Tap(*storeButton));
    EXPECT_EQ(inv->GetBandageCount(), i);
    EXPECT_TRUE(roll.pendingDestroy());
    EXPECT_TRUE(StoreShown());
    EXPECT_TRUE(UseShown());
    EXPECT_EQ(Prompt(), "Bandages");
    // A second tap in the same frame finds the roll already going.
    pr->AddToInventory();
    // The roll still exists until the frame ends, so the pending destruction has to be checked.
    // Otherwise the second call would count it twice and give i + 1.
    EXPECT_EQ(inv->GetBandageCount(), i);
    Frame();
  }
  EXPECT_EQ(inv->bandageButtonText->text, "3");
  EXPECT_TRUE(Idle());
}

// When an object carries both a marker and a gun, the marker decides. This one has no flag set, so
// the object counts as a plain item and the gun isn't stored.
TEST_F(StoreTest, AnAimedPlainItemIsNotStoredEvenWithAGunOnIt) {
  auto& gun = Gun({0, kEyeHeight, 2});
  gun.gameObject().AddComponent<TakeObject>();
  Build();
  ASSERT_EQ(Prompt(), "Предмет");
  pr->AddToInventory();
  EXPECT_EQ(inv->GetGunCount(), 0);
  EXPECT_TRUE(gun.gameObject().activeSelf());
  EXPECT_FALSE(gun.gameObject().pendingDestroy());
}

TEST_F(StoreTest, ATakenOutItemIsANewObjectFromTheTemplate) {
  // The scaled hand would show if the taken item were given a size of its own: its local scale
  // must stay at one.
  hand->SetLocalScale({0.5f, 0.5f, 0.5f});
  auto& bottle = ItemAhead(kWater);
  // This reference turns false once the object is gone, which proves below that the item taken out
  // can't be the old bottle.
  Ref<GameObject> stored(bottle);
  Build();
  Hold(bottle);
  ASSERT_TRUE(Tap(*storeButton));
  Frame();
  ASSERT_FALSE(stored);
  // Taking out clears the prompt, unlike storing from the hand, which keeps it; the planted text
  // makes the difference visible.
  SetInteractTextForTest("kept");
  ASSERT_TRUE(Tap(*waterSlot));
  GameObject* taken = pr->currentTakenObject.get();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->name, "Water");
  EXPECT_EQ(taken->transform().parent(), hand);
  EXPECT_EQ(taken->transform().localPosition(), Vector3::zero());
  EXPECT_EQ(taken->transform().localScale(), Vector3::one());  // the template's own
  EXPECT_EQ(pr->currentTakeObject.get(), taken->GetComponent<TakeObject>());
  EXPECT_TRUE(pr->takenObjectRigidbody->isKinematic());
  EXPECT_EQ(inv->GetWaterCount(), 0);
  EXPECT_FALSE(Shown(*waterSlot));
  EXPECT_TRUE(DropShown());
  EXPECT_TRUE(StoreShown());
  EXPECT_EQ(Prompt(), "");
  // It is used like one picked up.
  AimAtSky();
  // The tap on the slot only fills the hand. A frame at the sky has to offer the drink before the
  // use button can work.
  Frame();
  water->waterLevel = 1;
  ASSERT_TRUE(Use());
  EXPECT_FLOAT_EQ(water->waterLevel, 100);
}

// Each condition fails in turn: a count of 0, no template, a full hand and no inventory. A refused
// take-out must not lower the count, or the item would be lost.
TEST_F(StoreTest, TakingOutNeedsACountAnEmptyHandAndATemplate) {
  auto& stone = ItemAhead(kPlain);
  Build();
  pr->TakeCansFromInventory();  // count 0
  EXPECT_FALSE(pr->currentTakenObject);
  inv->AddCans(1);
  inv->cansPrefab = nullptr;
  pr->TakeCansFromInventory();
  EXPECT_FALSE(pr->currentTakenObject);
  EXPECT_EQ(inv->GetCansCount(), 1);
  // The template is put back so that the full hand is the only reason left for the next refusal.
  inv->cansPrefab = cansPrefab;
  Hold(stone);
  pr->TakeCansFromInventory();
  EXPECT_EQ(pr->currentTakenObject.get(), &stone);
  EXPECT_EQ(inv->GetCansCount(), 1);
  pr->inventory = nullptr;  // nothing to take from
  Tap(*dropButton);
  pr->TakeCansFromInventory();
  EXPECT_FALSE(pr->currentTakenObject);
}

TEST_F(StoreTest, ATemplateWithoutAMarkerOrBodyStillGivesAnObjectInTheHand) {
  // This template's builder adds no components, so the new object has neither a marker nor a body.
  inv->bandagePrefab = std::make_shared<Template>(Template{"Rag", [](GameObject&) {}});
  Build();
  inv->AddBandage(1);
  pr->TakeBandageFromInventory();
  ASSERT_TRUE(pr->currentTakenObject);
  EXPECT_FALSE(pr->currentTakeObject);
  EXPECT_FALSE(pr->takenObjectRigidbody);
  // Held without a marker: the decision leaves everything as the take-out set it.
  Frame();
  EXPECT_TRUE(DropShown());
  EXPECT_TRUE(StoreShown());
}

// Consumables are destroyed and made anew, but the gun is hidden and brought back as the same
// object. That is how its ammunition lasts: 4 after one shot, still 4 after the round trip, 3
// after the next.
TEST_F(StoreTest, TheGunKeepsItsAmmunitionThroughAStoreAndTakeOut) {
  auto& gun = Gun({0, kEyeHeight, 2});
  gun.shotButton = shootButton->GetComponent<platform::TouchButton>();
  // Under a scaled anchor the gun would come back at its stored world size as its local one.
  gunHand->SetLocalScale(Vector3::one());
  Build();
  Hold(gun.gameObject());
  gun.AddAmmo(7);
  ASSERT_TRUE(ui.Click(*gun.shotButton));
  Frame();
  ASSERT_EQ(gun.currentAmmo(), 4);
  Frame(30);  // the recoil settles
  // Taken after the shot's own sound, so the comparison at the end covers just the storing and the
  // taking out.
  const int sounds = Sounds();

  ASSERT_TRUE(Tap(*storeButton));
  EXPECT_FALSE(pr->currentTakenObject);
  EXPECT_FALSE(pr->currentGunSystems);
  // The gun leaves the hand's hierarchy as well as being switched off, and the shoot and reload
  // buttons go with it.
  EXPECT_EQ(gun.transform().parent(), nullptr);
  EXPECT_FALSE(gun.gameObject().activeSelf());
  EXPECT_FALSE(gun.enabled());
  EXPECT_FALSE(gun.hasGun());
  EXPECT_FALSE(shootButton->activeSelf());
  EXPECT_FALSE(reloadButton->activeSelf());
  EXPECT_FALSE(DropShown());
  EXPECT_FALSE(StoreShown());
  EXPECT_EQ(inv->GetStoredGun(), &gun.gameObject());
  EXPECT_EQ(inv->GetGunCount(), 1);
  EXPECT_EQ(inv->gunButtonText->text, "1");
  Frame(5);

  ASSERT_TRUE(Tap(*gunSlot));
  EXPECT_EQ(pr->currentGunSystems.get(), &gun);
  EXPECT_EQ(gun.transform().parent(), gunHand);
  EXPECT_EQ(gun.transform().localPosition(), Vector3::zero());
  EXPECT_EQ(gun.transform().localScale(), (Vector3{1.5f, 1.5f, 1.5f}));
  EXPECT_TRUE(gun.gameObject().activeSelf());
  EXPECT_TRUE(gun.enabled());
  EXPECT_TRUE(gun.hasGun());
  EXPECT_EQ(gun.currentAmmo(), 4);
  EXPECT_EQ(gun.totalAmmo(), 12);
  EXPECT_TRUE(shootButton->activeSelf());
  EXPECT_TRUE(reloadButton->activeSelf());
  EXPECT_TRUE(DropShown());
  EXPECT_TRUE(StoreShown());
  EXPECT_EQ(inv->GetGunCount(), 0);
  EXPECT_FALSE(Shown(*gunSlot));
  // The inventory still refers to the gun after it is taken out. The count of 0, not this
  // reference, says that the slot is empty.
  EXPECT_EQ(inv->GetStoredGun(), &gun.gameObject());
  Frame();
  EXPECT_EQ(Sounds(), sounds);  // neither way plays a sound
  // And it fires again.
  ASSERT_TRUE(ui.Click(*gun.shotButton));
  Frame();
  EXPECT_EQ(gun.currentAmmo(), 3);
}

// The bottle's marker is left over from aiming. Going by it would count a water and destroy the
// wrong object, so a held gun has to be checked first.
TEST_F(StoreTest, TheGunInTheHandIsStoredAsTheGunWhateverMarkerWasLeft) {
  auto& bottle = ItemAhead(kWater);
  auto& gun = Gun({1.2f, kEyeHeight, 2});
  Build();
  ASSERT_EQ(pr->currentTakeObject.get(), bottle.GetComponent<TakeObject>());
  Hold(gun.gameObject());
  pr->AddToInventory();
  EXPECT_EQ(inv->GetGunCount(), 1);
  EXPECT_EQ(inv->GetWaterCount(), 0);
  EXPECT_FALSE(gun.gameObject().pendingDestroy());
  EXPECT_FALSE(bottle.pendingDestroy());
  EXPECT_FALSE(gun.gameObject().activeSelf());
  EXPECT_EQ(pr->currentTakeObject.get(), bottle.GetComponent<TakeObject>());  // kept, unlike a drop
}

// A gun can be stored without ever being held. It must be detached from its parent, because
// destroying the tile destroys its children too.
TEST_F(StoreTest, AGunStoredFromTheGroundOutlivesItsTile) {
  auto& tile = te->CreateObject("Chunk_0_1");
  auto& gun = Gun({0, kEyeHeight, 2});
  gun.gameObject().transform().SetParent(&tile.transform());
  Build();
  ASSERT_EQ(Prompt(), "Shotgun");
  ASSERT_TRUE(Tap(*storeButton));
  EXPECT_EQ(gun.transform().parent(), nullptr);
  EXPECT_FALSE(gun.gameObject().activeSelf());
  EXPECT_FALSE(gun.enabled());
  EXPECT_FALSE(gun.hasGun());  // never equipped
  EXPECT_FALSE(DropShown());
  EXPECT_FALSE(StoreShown());
  EXPECT_EQ(inv->GetGunCount(), 1);
  te->Destroy(&tile);
  // Destroy takes effect by the end of a frame, so the tile is really gone only after this one.
  Frame();
  ASSERT_TRUE(inv->GetStoredGun());
  ASSERT_TRUE(Tap(*gunSlot));
  EXPECT_EQ(pr->currentGunSystems.get(), &gun);
  EXPECT_TRUE(gun.hasGun());
}

TEST_F(StoreTest, WithoutAnInventoryOrATargetNothingHappens) {
  auto& bottle = ItemAhead(kWater);
  Build();
  AimAtSky();
  Frame();
  // The bottle's marker is still set from the first frame, so storing must go by what the last ray
  // hit and not by the marker.
  pr->AddToInventory();  // the last ray missed
  EXPECT_EQ(inv->GetWaterCount(), 0);
  pr->inventory = nullptr;
  Hold(bottle);
  pr->AddToInventory();
  EXPECT_EQ(pr->currentTakenObject.get(), &bottle);
  EXPECT_EQ(inv->GetWaterCount(), 0);
}

// The count alone isn't enough to take the gun out: its object must still exist. When it doesn't,
// the hand stays empty and the count stays at 1.
TEST_F(StoreTest, ATakeOutOfTheGunNeedsTheStoredGun) {
  auto& gun = Gun({0, kEyeHeight, 2});
  Build();
  ASSERT_TRUE(Tap(*storeButton));
  te->Destroy(&gun.gameObject());
  Frame();
  pr->TakeGunFromInventory();
  EXPECT_FALSE(pr->currentTakenObject);
  EXPECT_EQ(inv->GetGunCount(), 1);
}

}  // namespace
}  // namespace mm
