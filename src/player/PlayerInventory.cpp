/*
 * Keeps each slot's count and its button in step: the Add and Remove methods change the number,
 * then redraw the slot through Refresh. A tap goes the other way round: the click handler calls a
 * Use method, which forwards to PlayerRaycast, and that calls back into Remove once the object is
 * in the hand. Code that writes a count directly has to call the matching Update method itself.
 */
#include "player/PlayerInventory.h"

#include <algorithm>
#include <string>

#include "player/PlayerRaycast.h"

namespace mm {

namespace {

void Refresh(platform::Button& button, platform::Text* label, int count) {
  if (count < 1) {
    button.gameObject().SetActive(false);  // the label keeps its last number
    return;
  }
  button.gameObject().SetActive(true);
  if (label) label->text = std::to_string(count);
}

// The first label on the button or below it, hidden ones included.
platform::Text* LabelOf(platform::Button& button) {
  return button.gameObject().GetComponentInChildren<platform::Text>(true);
}

}  // namespace

void PlayerInventory::OnCreate() {
  Ref<PlayerInventory> self(this);
  // The references alias the members, so filling `label` in the loop sets waterButtonText and the
  // others.
  struct Slot {
    Ref<platform::Button>& button;
    Ref<platform::Text>& label;
    void (PlayerInventory::*use)();
  } slots[] = {
      {waterButton, waterButtonText, &PlayerInventory::UseWaterFromInventory},
      {bandageButton, bandageButtonText, &PlayerInventory::UseBandageFromInventory},
      {cansButton, cansButtonText, &PlayerInventory::UseCansFromInventory},
      {gunButton, gunButtonText, &PlayerInventory::UseGunFromInventory},
  };
  for (auto& slot : slots) {
    slot.button->gameObject().SetActive(false);
    // Captures a copy of `use`, since `slots` is gone by the time of a tap; the Ref makes a tap
    // after the inventory's destruction do nothing.
    slot.button->onClick.AddListener([self, use = slot.use] {
      if (self) (self.get()->*use)();
    });
    slot.label = LabelOf(*slot.button);
  }
  HideGunButtons();
  // Runs after the labels are found, so a starting count of 2 shows its button again with "2" on
  // it.
  UpdateWaterButton();
  UpdateBandageButton();
  UpdateCansButton();
  UpdateGunButton();
}

void PlayerInventory::UpdateWaterButton() {
  Refresh(*waterButton, waterButtonText.get(), waterCount);
}
void PlayerInventory::UpdateBandageButton() {
  Refresh(*bandageButton, bandageButtonText.get(), bandageCount);
}
void PlayerInventory::UpdateCansButton() {
  Refresh(*cansButton, cansButtonText.get(), cansCount);
}
void PlayerInventory::UpdateGunButton() {
  Refresh(*gunButton, gunButtonText.get(), gunCount);
}

void PlayerInventory::AddWater(int amount) {
  waterCount += amount;
  UpdateWaterButton();
}
void PlayerInventory::AddBandage(int amount) {
  bandageCount += amount;
  UpdateBandageButton();
}
void PlayerInventory::AddCans(int amount) {
  cansCount += amount;
  UpdateCansButton();
}
void PlayerInventory::AddGun(int amount) {
  gunCount += amount;
  UpdateGunButton();
}

void PlayerInventory::RemoveWater(int amount) {
  // Removing 3 from 2 gives -1, raised to 0, which hides the button.
  waterCount = std::max(0, waterCount - amount);
  UpdateWaterButton();
}
void PlayerInventory::RemoveBandage(int amount) {
  bandageCount = std::max(0, bandageCount - amount);
  UpdateBandageButton();
}
void PlayerInventory::RemoveCans(int amount) {
  cansCount = std::max(0, cansCount - amount);
  UpdateCansButton();
}
void PlayerInventory::RemoveGun(int amount) {
  // Leaves `storedGun` as it is; only the count decides whether the slot shows.
  gunCount = std::max(0, gunCount - amount);
  UpdateGunButton();
}

void PlayerInventory::UseWaterFromInventory() {
  // The count stays untouched here, so a tap with a full hand costs nothing.
  if (auto* p = playerRaycast.get()) p->TakeWaterFromInventory();
}
void PlayerInventory::UseBandageFromInventory() {
  if (auto* p = playerRaycast.get()) p->TakeBandageFromInventory();
}
void PlayerInventory::UseCansFromInventory() {
  if (auto* p = playerRaycast.get()) p->TakeCansFromInventory();
}
void PlayerInventory::UseGunFromInventory() {
  if (auto* p = playerRaycast.get()) p->TakeGunFromInventory();
}

void PlayerInventory::HideGunButtons() {
  if (auto* b = shootButton.get()) b->SetActive(false);
  if (auto* b = reloadButton.get()) b->SetActive(false);
}

void PlayerInventory::ShowGunButtons() {
  if (auto* b = shootButton.get()) b->SetActive(true);
  if (auto* b = reloadButton.get()) b->SetActive(true);
}

}  // namespace mm
