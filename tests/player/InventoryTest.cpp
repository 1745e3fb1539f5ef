/*
 * Checks how the inventory keeps its slot buttons, count labels and gun buttons in step with what
 * it holds. The fixture wires the scene while the player is inactive, and Build then brings it
 * alive for one frame, so a test that changes what creation looks up must do so before Build.
 * After that the tests call the inventory directly or tap a slot, and read back counts, labels and
 * active flags.
 */
#include "player/PlayerInventory.h"

#include <gtest/gtest.h>

#include "player/PlayerTestSupport.h"

namespace mm {
namespace {

using test::PlayerTest;

class InventoryTest : public PlayerTest {
 protected:
  // The result of Find is dereferenced unchecked, so call this only while the button still has its
  // "Text" child.
  platform::Text& LabelOf(platform::Button& b) {
    return *b.gameObject().transform().Find("Text")->gameObject().GetComponent<platform::Text>();
  }
};

TEST_F(InventoryTest, CreationHidesEverySlotAndTheGunButtonsWhateverTheSceneShowed) {
  // The scene left everything shown.
  for (auto* b : {waterSlot, bandageSlot, cansSlot, gunSlot}) b->gameObject().SetActive(true);
  shootButton->SetActive(true);
  reloadButton->SetActive(true);
  Build();
  for (auto* b : {waterSlot, bandageSlot, cansSlot, gunSlot}) {
    EXPECT_FALSE(Shown(*b)) << b->gameObject().name;
    // One listener means one tap runs the handler once; a second registration would take two items
    // per tap.
    EXPECT_EQ(b->onClick.listenerCount(), 1) << b->gameObject().name;
  }
  EXPECT_FALSE(shootButton->activeSelf());
  EXPECT_FALSE(reloadButton->activeSelf());
  EXPECT_EQ(
      inv->GetWaterCount() + inv->GetBandageCount() + inv->GetCansCount() + inv->GetGunCount(), 0);
  EXPECT_EQ(inv->waterButtonText.get(), &LabelOf(*waterSlot));
  EXPECT_EQ(inv->gunButtonText.get(), &LabelOf(*gunSlot));
  EXPECT_EQ(inv->GetShootButton(), shootButton);
  EXPECT_EQ(inv->GetWaterPrefab(), waterPrefab);
}

TEST_F(InventoryTest, ASlotShowsWhileItHoldsOneOrMoreAndLabelsTheCount) {
  Build();
  inv->AddCans(1);
  EXPECT_TRUE(Shown(*cansSlot));
  EXPECT_EQ(LabelOf(*cansSlot).text, "1");
  inv->RemoveCans(1);
  EXPECT_FALSE(Shown(*cansSlot));
  EXPECT_EQ(LabelOf(*cansSlot).text, "1");  // hidden, the label keeps its last number

  inv->AddWater(3);
  inv->RemoveWater(5);  // never below 0
  EXPECT_EQ(inv->GetWaterCount(), 0);
  EXPECT_FALSE(Shown(*waterSlot));
  // Had the removal left 3 - 5 = -2 behind, this would give -1; the label "1" shows the count
  // restarted from 0.
  inv->AddWater(1);
  EXPECT_EQ(LabelOf(*waterSlot).text, "1");

  for (int i = 0; i < 12; ++i) inv->AddBandage(1);  // no cap
  EXPECT_EQ(LabelOf(*bandageSlot).text, "12");
  inv->AddGun(1);
  EXPECT_TRUE(Shown(*gunSlot));
  EXPECT_EQ(LabelOf(*gunSlot).text, "1");
}

TEST_F(InventoryTest, TheCountLabelIsFoundBelowTheButtonWhenHiddenAndIsOptional) {
  // The water slot's label sits deeper and starts hidden; the canned food slot has none.
  auto& waterLabel = LabelOf(*waterSlot).gameObject();
  auto& holder = te->CreateObject("Holder", &waterSlot->transform());
  waterLabel.transform().SetParent(&holder.transform(), false);
  waterLabel.SetActive(false);
  // Immediate, so the label is already gone when Build triggers the lookup.
  te->DestroyImmediate(&cansSlot->transform().Find("Text")->gameObject());
  Build();
  EXPECT_EQ(inv->waterButtonText.get(), waterLabel.GetComponent<platform::Text>());
  EXPECT_FALSE(inv->cansButtonText);
  inv->AddCans(2);
  EXPECT_TRUE(Shown(*cansSlot));
  inv->RemoveCans(2);
  EXPECT_FALSE(Shown(*cansSlot));
}

TEST_F(InventoryTest, ASlotTapWithoutThePlayerChangesNothing) {
  inv->playerRaycast = nullptr;
  Build();
  inv->AddWater(1);
  // True only says the click reached a shown button; the unchanged count shows that nothing was
  // taken.
  EXPECT_TRUE(Tap(*waterSlot));
  EXPECT_EQ(inv->GetWaterCount(), 1);
  EXPECT_FALSE(pr->currentTakenObject);
  // With the player it takes one out.
  inv->playerRaycast = pr;
  EXPECT_TRUE(Tap(*waterSlot));
  EXPECT_EQ(inv->GetWaterCount(), 0);
  EXPECT_TRUE(pr->currentTakenObject);
}

TEST_F(InventoryTest, GunButtonsShowAndHideOnlyWhereSet) {
  // Clears only the inventory's reference; the fixture's own pointer still reaches the object, so
  // its state can be checked below.
  inv->shootButton = nullptr;
  Build();
  shootButton->SetActive(true);
  inv->ShowGunButtons();
  EXPECT_TRUE(reloadButton->activeSelf());
  inv->HideGunButtons();
  EXPECT_FALSE(reloadButton->activeSelf());
  EXPECT_TRUE(shootButton->activeSelf());  // not the inventory's
}

TEST_F(InventoryTest, StoredGunIsKeptByReference) {
  Build();
  auto& gun = Gun({5, 0, 5});
  inv->StoreGun(&gun.gameObject());
  EXPECT_EQ(inv->GetStoredGun(), &gun.gameObject());
  // Destruction takes effect during the next frame, after which the getter must return null and
  // not a stale pointer.
  te->Destroy(&gun.gameObject());
  Frame();
  EXPECT_EQ(inv->GetStoredGun(), nullptr);
}

}  // namespace
}  // namespace mm
