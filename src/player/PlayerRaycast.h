#pragma once
// The player's hands on foot: a ray from the player's camera picks what is aimed at, sets the
// prompt and binds the one context use button; the actions pick things up, use, drop and
// store them, open doors, sleep in the bed, refuel and refill the car and get into it.
//
// Each frame (Update) decides the prompt, the use button's action and whether the use and
// store buttons show, from what the ray hits and what is in the hand. The hand holds at most
// one object: nothing, a plain item, a consumable (water, bandages, canned food), a fuel or
// oil canister, or the gun.
//
// The ray sees what is in the hand like anything else: keep the hand anchors off its line
// (low and to the side of the view), or the held thing hides every target behind it.
#include <functional>
#include <string>
#include <string_view>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "core/Transform.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "platform/Vehicle.h"

namespace mm {

class CarEnterExit;
class GunSystems;
class OilSystems;
class PlayerHealthSystems;
class PlayerInventory;
class PlayerStaminaSystems;
class PlayerWaterSystems;
class TakeObject;

class PlayerRaycast : public Component {
 public:
  // What a shell box gives; how hard a dropped object is pushed along the view (N·s).
  static constexpr int kShellsPerBox = 12;
  static constexpr float kDropImpulse = 5;
  // Hours the bed moves the sky's clock on; real seconds before each of its two steps.
  static constexpr float kSleepHours = 8;
  static constexpr float kBedStepDelay = 1;
  // The plain item's prompt, shown as it stands.
  static constexpr std::string_view kPlainItemText = "Предмет";

  // --- scene settings, and the run-time state the code alone writes ---
  Ref<platform::Button> useButton;              // must be set
  Ref<platform::Button> DropButton;             // must be set
  float raycastLength = 5;                      // metres
  unsigned raycastLayer = 0;                    // the layers the ray can hit; empty hits nothing
  Ref<GameObject> takePosition;                 // hand anchor for items and canisters; must be set
  Ref<GameObject> shotgunPosition;              // hand anchor for the gun; takePosition when unset
  Ref<platform::Camera> raycastCamera;          // must be set
  Ref<platform::Button> takeToInventoryButton;  // the store button; must be set
  Ref<PlayerInventory> inventory;               // optional
  Ref<GameObject> bedAnimationObject;           // its tween animations play the bed
  Ref<platform::SkyCore> nimbraCore;            // the sky whose clock sleeping moves
  Ref<platform::AudioSource> audioSource;       // plays the action sounds; optional
  platform::AudioClipRef refuelSound;
  platform::AudioClipRef fillOilSound;
  platform::AudioClipRef eatCansSound;
  platform::AudioClipRef drinkWaterSound;
  platform::AudioClipRef bandageSound;
  platform::AudioClipRef pickUpSound;
  Ref<CarEnterExit> currentCar;                   // state: the car last aimed at
  Ref<GameObject> currentTakenObject;             // state: the held object; none: empty hand
  Ref<platform::Rigidbody> takenObjectRigidbody;  // state: the held object's own body
  // State: the held item's marker; with an empty hand, none or the last item aimed at.
  Ref<TakeObject> currentTakeObject;
  platform::RaycastHit hitInfo;                        // state: the ray's last result
  Ref<PlayerWaterSystems> waterSystems;                // state, found at creation
  Ref<PlayerHealthSystems> healthSystems;              // state, found at creation
  Ref<PlayerStaminaSystems> staminaSystems;            // state, found at creation
  Ref<platform::TweenAnimation> currentDoorAnimation;  // state: the door last aimed at
  Ref<platform::Tween> currentDoorTween;               // state: its tween
  bool isDoorOpen = false;                             // state: one open flag for every door
  Ref<platform::VehicleController> carController;      // state, found at creation
  Ref<OilSystems> oilSystems;                          // state, found at creation
  Ref<GunSystems> currentGunSystems;                   // state: set exactly while the gun is held
  Ref<platform::Text> interactText;                    // the prompt label; optional

  // --- prompt and sound ---
  void SetInteractText(std::string_view text);
  void ClearInteractText();
  // One-shot on audioSource, when both are set.
  void PlaySound(const platform::AudioClipRef& clip);

  // --- use and drop button actions ---
  void EnterCar();
  void UseBed();
  void PickUpObject();
  void UseWater();
  void UseBandage();
  void UseCans();
  void ToggleDoor();
  void RefuelCar();
  void RefillOil();
  void DropObject();
  void PickUpAmmo();

  // --- storing and taking out ---
  // The store button: the item or gun in the hand, else the item or gun last aimed at.
  void AddToInventory();
  // The inventory's slot buttons: one thing of the slot into the empty hand.
  void TakeWaterFromInventory();
  void TakeBandageFromInventory();
  void TakeCansFromInventory();
  void TakeGunFromInventory();

  // The hand holds a fuel or oil canister.
  bool HoldsCanister() const;
  // The hand holds an item whose own marker has a flag set.
  bool HoldsConsumable() const;

 protected:
  // Engine, once when the player is live: binds the drop and store buttons and hides them,
  // finds the survival levels, the car's vehicle controller and its oil.
  void OnCreate() override;
  // Engine, each frame while the player is on foot: casts the ray and decides the prompt,
  // the use button's action and the use and store buttons.
  void Update() override;

 private:
  using Action = void (PlayerRaycast::*)();
  enum class Slot { None, Water, Bandage, Cans };
  static Slot SlotOf(const TakeObject& item);

  void Cast(Vector3 origin, Vector3 direction);
  void BindUseButton(Action action);
  // The prompt for `term` and the use button bound to `action`; nothing to store.
  void OfferAction(std::string_view term, Action action);
  void IdleOutcome();
  void NoTarget();
  void ShowUseButton(bool shown);
  void ShowDropButton(bool shown);
  void ShowStoreButton(bool shown);
  std::string Term(std::string_view term) const;
  // The use action of a consumable: by its first flag set.
  static Action UseActionOf(const TakeObject& item);
  // The held object's own item marker, when it is the one in currentTakeObject.
  TakeObject* ItemInHand() const;

  void AttachToHand(GameObject& object);
  void AttachGunToHand(GameObject& gun, GunSystems* gunSystems);
  void EmptyHand();
  template <class Effect>
  void UseItem(bool TakeObject::*flag, Effect effect, const platform::AudioClipRef& sound);
  template <class Canister, class Apply>
  void EmptyCanister(bool targetSet, Apply apply, const platform::AudioClipRef& sound);
  void TakeItemOut(int count, const TemplateRef& prefab, void (PlayerInventory::*remove)(int));
  void StoreInSlot(PlayerInventory& inventory, Slot slot);
  // Runs fn after `seconds` of real time, also while paused; dropped with this component.
  void AfterRealtime(float seconds, std::function<void()> fn);
};

}  // namespace mm
