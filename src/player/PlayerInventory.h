#pragma once
// The on-foot inventory: four counted slots (water, bandages, canned food, the gun), each an
// on-screen button shown only while its count is at least 1, with the count on its label.
// Water, bandages and canned food are kept as counts only; the gun slot keeps the gun object
// itself, deactivated. Tapping a slot asks the player to take one out into the empty hand.
// Also shows and hides the gun's fire and reload buttons for the player's hand.
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "platform/Ui.h"

namespace mm {

class PlayerRaycast;

class PlayerInventory : public Component {
 public:
  // --- scene settings ---
  Ref<platform::Button> waterButton;    // must be set
  Ref<platform::Button> bandageButton;  // must be set
  Ref<platform::Button> cansButton;     // must be set
  Ref<platform::Button> gunButton;      // must be set
  Ref<GameObject> shootButton;          // the gun's fire button; optional
  Ref<GameObject> reloadButton;         // the gun's reload button; optional
  TemplateRef waterPrefab;              // an item whose TakeObject has isWater set
  TemplateRef bandagePrefab;            // isBandageRoll
  TemplateRef cansPrefab;               // isCans
  TemplateRef gunPrefab;                // only handed out by GetGunPrefab
  Ref<PlayerRaycast> playerRaycast;     // carries out the take-outs; optional

  // --- run-time state ---
  int waterCount = 0;  // never below 0, no upper cap
  int bandageCount = 0;
  int cansCount = 0;
  int gunCount = 0;
  Ref<GameObject> storedGun;  // the gun the gun slot keeps
  // Each button's count label, found at creation; empty when the button has none.
  Ref<platform::Text> waterButtonText;
  Ref<platform::Text> bandageButtonText;
  Ref<platform::Text> cansButtonText;
  Ref<platform::Text> gunButtonText;

  // Refresh one slot's button and label from its count.
  void UpdateWaterButton();
  void UpdateBandageButton();
  void UpdateCansButton();
  void UpdateGunButton();

  void AddWater(int amount);
  void AddBandage(int amount);
  void AddCans(int amount);
  void AddGun(int amount);
  // Never below 0.
  void RemoveWater(int amount);
  void RemoveBandage(int amount);
  void RemoveCans(int amount);
  void RemoveGun(int amount);

  // The slot buttons' click handlers: one thing of the slot into the hand.
  void UseWaterFromInventory();
  void UseBandageFromInventory();
  void UseCansFromInventory();
  void UseGunFromInventory();

  void StoreGun(GameObject* gun) { storedGun = gun; }
  GameObject* GetStoredGun() const { return storedGun.get(); }
  void HideGunButtons();
  void ShowGunButtons();

  const TemplateRef& GetWaterPrefab() const { return waterPrefab; }
  const TemplateRef& GetBandagePrefab() const { return bandagePrefab; }
  const TemplateRef& GetCansPrefab() const { return cansPrefab; }
  const TemplateRef& GetGunPrefab() const { return gunPrefab; }
  int GetWaterCount() const { return waterCount; }
  int GetBandageCount() const { return bandageCount; }
  int GetCansCount() const { return cansCount; }
  int GetGunCount() const { return gunCount; }
  GameObject* GetShootButton() const { return shootButton.get(); }
  GameObject* GetReloadButton() const { return reloadButton.get(); }

 protected:
  // Engine, once when the inventory is live: hides every slot and the gun's buttons, binds
  // the slot buttons and finds their labels.
  void OnCreate() override;
};

}  // namespace mm
