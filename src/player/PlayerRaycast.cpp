#include "player/PlayerRaycast.h"

#include <algorithm>
#include <vector>

#include "car/CarEnterExit.h"
#include "car/OilSystems.h"
#include "combat/GunSystems.h"
#include "core/Engine.h"
#include "platform/Translation.h"
#include "player/CanisterFuel.h"
#include "player/CanisterOil.h"
#include "player/PlayerHealthSystems.h"
#include "player/PlayerInventory.h"
#include "player/PlayerStaminaSystems.h"
#include "player/PlayerWaterSystems.h"
#include "player/TakeObject.h"

namespace mm {

namespace {
constexpr std::string_view kAmmoTag = "AmmoShotgun";
constexpr std::string_view kCarTag = "Car";
constexpr std::string_view kDoorTag = "Door";
constexpr std::string_view kBedTag = "Bed";
constexpr std::string_view kFuelTag = "Fuel";
constexpr std::string_view kOilTag = "Oil";
}  // namespace

// --- creation ---

void PlayerRaycast::OnCreate() {
  Ref<PlayerRaycast> self(this);
  DropButton->onClick.AddListener([self] {
    if (self) self->DropObject();
  });
  ShowDropButton(false);
  takeToInventoryButton->onClick.AddListener([self] {
    if (self) self->AddToInventory();
  });
  ShowStoreButton(false);
  waterSystems = engine().FindFirstObjectOfType<PlayerWaterSystems>();
  healthSystems = engine().FindFirstObjectOfType<PlayerHealthSystems>();
  staminaSystems = engine().FindFirstObjectOfType<PlayerStaminaSystems>();
  carController = engine().FindFirstObjectOfType<platform::VehicleController>();
  oilSystems = engine().FindFirstObjectOfType<OilSystems>();
}

// --- small steps ---

void PlayerRaycast::SetInteractText(std::string_view text) {
  if (auto* label = interactText.get()) label->text = std::string(text);
}

void PlayerRaycast::ClearInteractText() {
  if (auto* label = interactText.get()) label->text.clear();
}

void PlayerRaycast::PlaySound(const platform::AudioClipRef& clip) {
  if (auto* source = audioSource.get(); source && clip) source->PlayOneShot(clip);
}

std::string PlayerRaycast::Term(std::string_view term) const {
  auto* tr = engine().Get<platform::Translation>();
  return tr ? tr->Translate(term) : std::string(term);
}

void PlayerRaycast::ShowUseButton(bool shown) {
  useButton->gameObject().SetActive(shown);
}
void PlayerRaycast::ShowDropButton(bool shown) {
  DropButton->gameObject().SetActive(shown);
}
void PlayerRaycast::ShowStoreButton(bool shown) {
  takeToInventoryButton->gameObject().SetActive(shown);
}

void PlayerRaycast::BindUseButton(Action action) {
  ShowUseButton(true);
  // Only our own handler goes; the scene's stay. Exactly one of ours after every bind.
  useButton->onClick.RemoveAllListeners();
  Ref<PlayerRaycast> self(this);
  useButton->onClick.AddListener([self, action] {
    if (self) (self.get()->*action)();
  });
}

void PlayerRaycast::OfferAction(std::string_view term, Action action) {
  SetInteractText(Term(term));
  BindUseButton(action);
  ShowStoreButton(false);
}

void PlayerRaycast::IdleOutcome() {
  ClearInteractText();
  ShowUseButton(false);
  ShowStoreButton(false);
  currentCar.reset();
}

PlayerRaycast::Slot PlayerRaycast::SlotOf(const TakeObject& item) {
  if (item.isWater) return Slot::Water;
  if (item.isBandageRoll) return Slot::Bandage;
  if (item.isCans) return Slot::Cans;
  return Slot::None;
}

PlayerRaycast::Action PlayerRaycast::UseActionOf(const TakeObject& item) {
  switch (SlotOf(item)) {
    case Slot::Water:
      return &PlayerRaycast::UseWater;
    case Slot::Bandage:
      return &PlayerRaycast::UseBandage;
    case Slot::Cans:
      return &PlayerRaycast::UseCans;
    case Slot::None:
      break;
  }
  return nullptr;
}

TakeObject* PlayerRaycast::ItemInHand() const {
  GameObject* held = currentTakenObject.get();
  TakeObject* item = currentTakeObject.get();
  if (!held || !item || currentGunSystems) return nullptr;
  // A marker left from an earlier aim while a canister is held is not the held item's.
  return &item->gameObject() == held ? item : nullptr;
}

bool PlayerRaycast::HoldsConsumable() const {
  TakeObject* item = ItemInHand();
  return item && item->isConsumable();
}

bool PlayerRaycast::HoldsCanister() const {
  GameObject* held = currentTakenObject.get();
  if (!held || currentGunSystems || held->GetComponent<TakeObject>()) return false;
  return held->GetComponent<CanisterFuel>() || held->GetComponent<CanisterOil>();
}

void PlayerRaycast::AfterRealtime(float seconds, std::function<void()> fn) {
  if (auto* tweens = engine().Get<platform::Tweens>())
    tweens->DelayedCall(seconds, std::move(fn), this);
  else
    engine().CallAfterRealtime(seconds, std::move(fn), this);
}

// --- the ray and the per-frame decision ---

void PlayerRaycast::Cast(Vector3 origin, Vector3 direction) {
  hitInfo = {};
  auto* physics = engine().Get<platform::Physics>();
  if (!physics) return;
  if (auto hit = physics->Raycast(origin, direction, raycastLength, raycastLayer)) hitInfo = *hit;
}

void PlayerRaycast::NoTarget() {
  if (HoldsConsumable()) {
    ClearInteractText();
    BindUseButton(UseActionOf(*ItemInHand()));
    ShowStoreButton(true);
    currentCar.reset();
    return;
  }
  IdleOutcome();
}

void PlayerRaycast::Update() {
  const Transform& camera = raycastCamera->transform();
  const Vector3 origin = camera.position();
  const Vector3 forward = camera.forward();
  const Vector3 direction = forward.normalized();

  // Cast A: a shell box reads the same in every hand state.
  Cast(origin, direction);
  if (platform::Collider* hit = hitInfo.collider; hit && hit->gameObject().CompareTag(kAmmoTag)) {
    OfferAction("Shotgun shells", &PlayerRaycast::PickUpAmmo);
    if (currentGunSystems) return;
  }
  // With the gun in the hand only shell boxes count.
  if (currentGunSystems) {
    ClearInteractText();
    ShowUseButton(false);
    ShowStoreButton(true);
    return;
  }
  // A plain item, or a held object without a marker, keeps what the pick-up set. A canister
  // goes on: it has its own targets below.
  GameObject* held = currentTakenObject.get();
  const bool canister = HoldsCanister();
  const bool consumable = HoldsConsumable();
  if (held && !canister && !consumable) return;

  // Cast B.
  Cast(origin, direction);
  platform::Collider* hit = hitInfo.collider;
  if (auto* rendering = engine().Get<platform::Rendering>()) {
    if (hit)
      rendering->DrawRay(origin, forward * hitInfo.distance, Color::green());
    else
      rendering->DrawRay(origin, forward * raycastLength, Color::red());
  }
  if (!hit) {
    NoTarget();
    return;
  }
  GameObject& target = hit->gameObject();

  if (target.CompareTag(kAmmoTag)) {
    OfferAction("Shotgun shells", &PlayerRaycast::PickUpAmmo);
    return;
  }
  if (target.CompareTag(kCarTag)) {
    if (consumable) {
      // The car's prompt looks at the canned-food flag alone; the action is the item's own.
      TakeObject& item = *ItemInHand();
      SetInteractText(Term(item.isCans ? "REFUEL" : "POUR"));
      BindUseButton(UseActionOf(item));
      ShowStoreButton(true);
      return;
    }
    if (canister) {
      // A canister goes into the car only through its "Fuel" or "Oil" target; the rest of
      // the car offers nothing while one is held (drop it first to get in).
      IdleOutcome();
      return;
    }
    SetInteractText(Term("GET IN THE CAR"));
    ShowUseButton(true);
    // A use button that the scene already wired to the car keeps its handlers.
    if (useButton->onClick.sceneHandlerCount() == 0) BindUseButton(&PlayerRaycast::EnterCar);
    ShowStoreButton(false);
    currentCar = target.GetComponentInParent<CarEnterExit>();
    return;
  }
  if (target.CompareTag(kDoorTag) && !held) {
    OfferAction("Door", &PlayerRaycast::ToggleDoor);
    currentDoorAnimation = target.GetComponentInParent<platform::TweenAnimation>();
    if (auto* anim = currentDoorAnimation.get()) currentDoorTween = anim->tween();
    currentCar.reset();
    return;
  }
  if (target.CompareTag(kBedTag) && !held) {
    OfferAction("Bed", &PlayerRaycast::UseBed);
    currentCar.reset();
    return;
  }
  // The canister's own targets, the only way into the car for it: a fuel canister at the
  // filler refuels, an oil canister at the bonnet refills the oil.
  if (target.CompareTag(kFuelTag) && held && held->GetComponent<CanisterFuel>()) {
    OfferAction("REFUEL", &PlayerRaycast::RefuelCar);
    currentCar.reset();
    return;
  }
  if (target.CompareTag(kOilTag) && held && held->GetComponent<CanisterOil>()) {
    OfferAction("Fill the oil", &PlayerRaycast::RefillOil);
    currentCar.reset();
    return;
  }
  if (target.CompareTag(kDoorTag) || target.CompareTag(kBedTag) || target.CompareTag(kFuelTag) ||
      target.CompareTag(kOilTag)) {
    IdleOutcome();
    return;
  }

  auto* item = target.GetComponentInParent<TakeObject>();
  auto* fuel = item ? nullptr : target.GetComponentInParent<CanisterFuel>();
  auto* oil = item || fuel ? nullptr : target.GetComponentInParent<CanisterOil>();
  auto* gun = item || fuel || oil ? nullptr : target.GetComponentInParent<GunSystems>();
  if (!item && !fuel && !oil && !gun) {
    NoTarget();
    return;
  }
  if (held) {
    IdleOutcome();
    return;
  }
  currentCar.reset();
  BindUseButton(&PlayerRaycast::PickUpObject);
  if (item) {
    switch (SlotOf(*item)) {
      case Slot::Water:
        SetInteractText(Term("Water"));
        break;
      case Slot::Bandage:
        SetInteractText(Term("Bandages"));
        break;
      case Slot::Cans:
        SetInteractText(Term("Canned food"));
        break;
      case Slot::None:
        SetInteractText(kPlainItemText);
        break;
    }
    ShowStoreButton(true);
    currentTakeObject = item;
  } else if (fuel) {
    SetInteractText(Term("Gasoline"));
    ShowStoreButton(false);  // canisters are never stored
  } else if (oil) {
    SetInteractText(Term("Oil"));
    ShowStoreButton(false);
  } else {
    SetInteractText(Term("Shotgun"));
    ShowStoreButton(true);
  }
}

// --- the hand ---

void PlayerRaycast::AttachToHand(GameObject& object) {
  currentTakenObject = &object;
  takenObjectRigidbody = object.GetComponent<platform::Rigidbody>();
  if (auto* body = takenObjectRigidbody.get()) body->SetKinematic(true);
  // Keeps its world size under the anchor.
  object.transform().SetParent(&takePosition->transform(), true);
  object.transform().SetLocalPosition(Vector3::zero());
  object.transform().SetLocalRotation(Quaternion::identity());
  ClearInteractText();
}

void PlayerRaycast::AttachGunToHand(GameObject& gun, GunSystems* gunSystems) {
  currentTakenObject = &gun;
  currentGunSystems = gunSystems;
  takenObjectRigidbody = gun.GetComponent<platform::Rigidbody>();
  if (auto* body = takenObjectRigidbody.get()) body->SetKinematic(true);
  Transform& anchor = (shotgunPosition ? *shotgunPosition : *takePosition).transform();
  // The gun keeps its local scale: its size follows the anchor's.
  const Vector3 scale = gun.transform().localScale();
  gun.transform().SetParent(&anchor, true);
  gun.transform().SetLocalPosition(Vector3::zero());
  gun.transform().SetLocalRotation(Quaternion::identity());
  gun.transform().SetLocalScale(scale);
  ClearInteractText();
}

void PlayerRaycast::EmptyHand() {
  currentTakenObject.reset();
  currentTakeObject.reset();
  takenObjectRigidbody.reset();
}

// --- actions ---

void PlayerRaycast::EnterCar() {
  if (auto* car = currentCar.get()) car->EnterCar(&gameObject());
}

void PlayerRaycast::PickUpObject() {
  platform::Collider* hit = hitInfo.collider;
  if (!hit) return;
  // One object in the hand at a time: a second tap before the next frame's decision finds
  // the hand full and does nothing.
  if (currentTakenObject) return;
  GameObject& target = hit->gameObject();
  auto* item = target.GetComponentInParent<TakeObject>();
  auto* fuel = target.GetComponentInParent<CanisterFuel>();
  auto* gun = target.GetComponentInParent<GunSystems>();
  auto* oil = item || fuel ? nullptr : target.GetComponentInParent<CanisterOil>();
  if (item) {
    currentTakeObject = item;
    AttachToHand(item->gameObject());
    if (item->isConsumable()) {
      ShowStoreButton(true);
    } else {
      ShowUseButton(false);
      ShowStoreButton(false);
    }
  } else if (fuel || oil) {
    // Picking up a canister hides the use button; its targets bind it again.
    AttachToHand(fuel ? fuel->gameObject() : oil->gameObject());
    ShowUseButton(false);
  } else if (gun) {
    AttachGunToHand(gun->gameObject(), gun);
    ShowUseButton(false);
    ShowDropButton(true);
    ShowStoreButton(true);
    gun->SetEnabled(true);
    gun->EquipGun(true);
    if (auto* inv = inventory.get()) inv->ShowGunButtons();
    PlaySound(pickUpSound);
    return;
  } else {
    return;
  }
  ShowDropButton(true);
  PlaySound(pickUpSound);
}

template <class Effect>
void PlayerRaycast::UseItem(bool TakeObject::*flag, Effect effect,
                            const platform::AudioClipRef& sound) {
  // From the hand; only the held item's own marker counts, so a canister in the hand is
  // never consumed as the item aimed at before it.
  if (TakeObject* item = ItemInHand(); item && item->*flag) {
    effect();
    engine().Destroy(currentTakenObject.get());
    EmptyHand();
    ShowDropButton(false);
    PlaySound(sound);
    return;
  }
  // From the ground.
  if (platform::Collider* hit = hitInfo.collider) {
    if (auto* aimed = hit->gameObject().GetComponentInParent<TakeObject>(); aimed && aimed->*flag) {
      effect();
      engine().Destroy(&aimed->gameObject());
      PlaySound(sound);
    }
  }
}

void PlayerRaycast::UseWater() {
  UseItem(
      &TakeObject::isWater,
      [this] {
        if (auto* water = waterSystems.get()) water->RestoreWater(water->maxWater);
      },
      drinkWaterSound);
}

void PlayerRaycast::UseBandage() {
  UseItem(
      &TakeObject::isBandageRoll,
      [this] {
        if (auto* health = healthSystems.get()) health->RestoreHealth(health->maxHealth);
      },
      bandageSound);
}

void PlayerRaycast::UseCans() {
  UseItem(
      &TakeObject::isCans,
      [this] {
        if (auto* health = healthSystems.get()) health->RestoreHealth(0.1f * health->maxHealth);
      },
      eatCansSound);
}

void PlayerRaycast::ToggleDoor() {
  platform::Tween* tween = currentDoorTween.get();
  if (!tween || tween->IsPlaying()) return;  // a tap during a movement is ignored
  if (isDoorOpen) {
    tween->PlayBackwards();
    isDoorOpen = false;
  } else {
    tween->Restart();
    isDoorOpen = true;
  }
}

template <class Canister, class Apply>
void PlayerRaycast::EmptyCanister(bool targetSet, Apply apply,
                                  const platform::AudioClipRef& sound) {
  GameObject* held = currentTakenObject.get();
  if (!held || !targetSet) return;
  auto* canister = held->GetComponent<Canister>();
  if (!canister) return;
  apply(*canister);
  engine().Destroy(held);
  EmptyHand();
  ShowDropButton(false);
  PlaySound(sound);
}

void PlayerRaycast::RefuelCar() {
  EmptyCanister<CanisterFuel>(
      static_cast<bool>(carController),
      [this](CanisterFuel& can) {
        auto& car = *carController;
        car.fuelLevel += can.fuelValue;
        if (car.fuelLevel > car.fuelTankCapacity) car.fuelLevel = car.fuelTankCapacity;
      },
      refuelSound);
}

void PlayerRaycast::RefillOil() {
  EmptyCanister<CanisterOil>(
      static_cast<bool>(oilSystems),
      [this](CanisterOil& can) {
        auto& oil = *oilSystems;
        oil.currentOilLevel += can.oilValue;
        if (oil.currentOilLevel > oil.maxOilLevel) oil.currentOilLevel = oil.maxOilLevel;
      },
      fillOilSound);
}

void PlayerRaycast::DropObject() {
  GameObject* held = currentTakenObject.get();
  if (!held) return;
  held->transform().SetParent(nullptr, true);
  if (auto* body = takenObjectRigidbody.get()) {
    body->SetKinematic(false);
    body->AddForce(raycastCamera->transform().forward() * kDropImpulse,
                   platform::ForceMode::Impulse);
  }
  if (auto* gun = currentGunSystems.get()) {
    gun->EquipGun(false);
    gun->SetEnabled(false);
    currentGunSystems.reset();
    if (auto* inv = inventory.get()) inv->HideGunButtons();
  }
  EmptyHand();
  ShowUseButton(true);
  ShowDropButton(false);
}

void PlayerRaycast::PickUpAmmo() {
  platform::Collider* hit = hitInfo.collider;
  if (!hit || !hit->gameObject().CompareTag(kAmmoTag)) return;
  // The held gun, else the first gun of a loaded scene, a stored (inactive) one included.
  GunSystems* gun = currentGunSystems.get();
  if (!gun) {
    auto guns = engine().FindObjectsOfType<GunSystems>(true);
    if (!guns.empty()) gun = guns.front();
  }
  if (gun) gun->AddAmmo(kShellsPerBox);
  engine().Destroy(&hit->gameObject());
  hitInfo = {};
  ClearInteractText();
  ShowUseButton(false);
  ShowStoreButton(false);
  PlaySound(pickUpSound);
}

void PlayerRaycast::UseBed() {
  if (!bedAnimationObject || !nimbraCore) return;
  std::vector<Ref<platform::TweenAnimation>> animations;
  for (auto* anim : bedAnimationObject->GetComponents<platform::TweenAnimation>())
    animations.emplace_back(anim);
  if (animations.empty()) return;
  for (auto& anim : animations) anim->Restart();
  Ref<PlayerRaycast> self(this);
  // Both steps count real time: sleeping works the same while the game is paused.
  AfterRealtime(kBedStepDelay, [self, animations] {
    if (!self) return;
    if (auto* sky = self->nimbraCore.get()) {
      float t = sky->timeline() + kSleepHours;
      if (t > 24) t -= 24;
      sky->SetTimeline(t);
    }
    if (auto* stamina = self->staminaSystems.get()) stamina->staminaLevel = stamina->maxStamina;
    self->AfterRealtime(kBedStepDelay, [animations] {
      for (auto& anim : animations)
        if (anim) anim->PlayBackwards();
    });
  });
}

// --- storing and taking out ---

void PlayerRaycast::StoreInSlot(PlayerInventory& inv, Slot slot) {
  switch (slot) {
    case Slot::Water:
      inv.AddWater(1);
      break;
    case Slot::Bandage:
      inv.AddBandage(1);
      break;
    case Slot::Cans:
      inv.AddCans(1);
      break;
    case Slot::None:
      break;
  }
}

void PlayerRaycast::AddToInventory() {
  GameObject* held = currentTakenObject.get();
  PlayerInventory* inv = inventory.get();
  // The item in the hand: its own marker only. The gun always goes the gun's way below,
  // whatever marker an earlier aim left behind.
  if (TakeObject* item = ItemInHand(); item && inv) {
    Slot slot = SlotOf(*item);
    if (slot == Slot::None) return;
    StoreInSlot(*inv, slot);
    engine().Destroy(held);
    EmptyHand();
    ShowDropButton(false);
    ShowStoreButton(false);
    return;
  }
  // The gun in the hand.
  if (held && inv && currentGunSystems) {
    GunSystems& gun = *currentGunSystems;
    gun.EquipGun(false);
    gun.SetEnabled(false);
    currentTakenObject.reset();
    currentGunSystems.reset();
    takenObjectRigidbody.reset();
    inv->HideGunButtons();
    ShowDropButton(false);
    ShowStoreButton(false);
    inv->StoreGun(held);
    held->transform().SetParent(nullptr, true);
    held->SetActive(false);
    inv->AddGun(1);
    return;
  }
  // A canister in the hand is never stored, nor is anything aimed at while it is held.
  if (HoldsCanister()) return;
  // The thing aimed at last.
  platform::Collider* hit = hitInfo.collider;
  if (!hit || !inv) return;
  GameObject& target = hit->gameObject();
  auto* item = target.GetComponentInParent<TakeObject>();
  auto* gun = target.GetComponentInParent<GunSystems>();
  if (item) {
    Slot slot = SlotOf(*item);
    if (slot == Slot::None) return;  // a gun beside it is not considered
    StoreInSlot(*inv, slot);
    engine().Destroy(&item->gameObject());
    return;
  }
  if (gun) {
    // Straight from the ground: never equipped, so only disabled.
    gun->SetEnabled(false);
    inv->HideGunButtons();
    ShowDropButton(false);
    ShowStoreButton(false);
    inv->AddGun(1);
    GameObject& gunObject = gun->gameObject();
    inv->StoreGun(&gunObject);
    // At the scene root, so it outlives the ground tile it lay on.
    gunObject.transform().SetParent(nullptr, true);
    gunObject.SetActive(false);
  }
}

void PlayerRaycast::TakeItemOut(int count, const TemplateRef& prefab,
                                void (PlayerInventory::*remove)(int)) {
  PlayerInventory* inv = inventory.get();
  if (!inv || count < 1 || currentTakenObject || !prefab) return;
  // A new object from the template, under the anchor with the template's own scale.
  GameObject& object = engine().Instantiate(*prefab, &takePosition->transform());
  currentTakenObject = &object;
  object.transform().SetLocalPosition(Vector3::zero());
  object.transform().SetLocalRotation(Quaternion::identity());
  currentTakeObject = object.GetComponent<TakeObject>();
  takenObjectRigidbody = object.GetComponent<platform::Rigidbody>();
  if (auto* body = takenObjectRigidbody.get()) body->SetKinematic(true);
  ClearInteractText();
  (inv->*remove)(1);
  ShowDropButton(true);
  ShowStoreButton(true);
}

void PlayerRaycast::TakeWaterFromInventory() {
  if (auto* inv = inventory.get())
    TakeItemOut(inv->waterCount, inv->waterPrefab, &PlayerInventory::RemoveWater);
}

void PlayerRaycast::TakeBandageFromInventory() {
  if (auto* inv = inventory.get())
    TakeItemOut(inv->bandageCount, inv->bandagePrefab, &PlayerInventory::RemoveBandage);
}

void PlayerRaycast::TakeCansFromInventory() {
  if (auto* inv = inventory.get())
    TakeItemOut(inv->cansCount, inv->cansPrefab, &PlayerInventory::RemoveCans);
}

void PlayerRaycast::TakeGunFromInventory() {
  PlayerInventory* inv = inventory.get();
  if (!inv || inv->gunCount < 1 || currentTakenObject || !inv->storedGun) return;
  GameObject& gunObject = *inv->storedGun;
  auto* gun = gunObject.GetComponent<GunSystems>();
  AttachGunToHand(gunObject, gun);
  gunObject.SetActive(true);
  if (gun) {
    gun->SetEnabled(true);
    gun->EquipGun(true);
  }
  inv->ShowGunButtons();
  inv->RemoveGun(1);
  ShowDropButton(true);
  ShowStoreButton(true);
  // storedGun still names the gun, now in the hand; the slot is back at 0 and hidden.
}

}  // namespace mm
