#include "combat/GunSystems.h"

#include <algorithm>
#include <string>

#include "combat/MonsterRabbit.h"
#include "core/Engine.h"
#include "platform/Physics.h"

namespace mm {

void GunSystems::OnCreate() {
  if (auto* panel = panelAmmo.get()) panel->SetActive(false);
  if (auto* flash = muzzleFlash.get()) flash->Stop();
  originalPosition_ = transform().localPosition();
  originalRotation_ = transform().localRotation();
  UpdateAmmoUI();
}

void GunSystems::Update() {
  // Both can act in one frame, the shot first: the reload then overlaps the recoil.
  if (auto* b = shotButton.get(); b && b->IsClicked()) Shoot();
  if (auto* b = reloadButton.get(); b && b->IsClicked()) StartReload();
}

void GunSystems::OnDisable() {
  // Disabled by the hand actions (drop, store): the routines end here. Merely put away with
  // the player (in the car, the gun still in the hand), they are held and go on afterwards.
  if (!enabled()) AbortRoutines();
}

void GunSystems::EquipGun(bool equipped) {
  hasGun_ = equipped;
  if (auto* panel = panelAmmo.get()) panel->SetActive(equipped);
  if (!equipped) {
    // The gun leaves the hand: nothing may go on writing its pose against its new parent.
    AbortRoutines();
    return;
  }
  originalPosition_ = transform().localPosition();
  originalRotation_ = transform().localRotation();
  UpdateAmmoUI();
}

void GunSystems::AddAmmo(int amount) {
  totalAmmo_ += amount;
  UpdateAmmoUI();
}

void GunSystems::UpdateAmmoUI() {
  if (auto* label = ammoText.get())
    label->text = std::to_string(currentAmmo_) + "/" + std::to_string(totalAmmo_);
}

void GunSystems::AbortRoutines() {
  // A reload cut short moves no shells; the player starts it again once the gun is back.
  reloadRoutine_.Stop();
  recoilRoutine_.Stop();
  flashRoutine_.Stop();
  isReloading_ = false;
  isRecoiling_ = false;
}

void GunSystems::PlayOneShot(const platform::AudioClipRef& clip) {
  if (!clip) return;
  if (auto* source = shotGunSource.get()) source->PlayOneShot(clip);
}

void GunSystems::Shoot() {
  if (!hasGun_ || isReloading_ || isRecoiling_) return;
  if (currentAmmo_ <= 0) {
    PlayOneShot(emptySound);
    return;
  }
  --currentAmmo_;
  UpdateAmmoUI();
  flashRoutine_ = StartRoutine(MuzzleFlashEffect());
  recoilRoutine_ = StartRoutine(RecoilEffect());
  if (!shotSound.empty()) {
    int pick = engine().random().Range(0, static_cast<int>(shotSound.size()));
    PlayOneShot(shotSound[static_cast<size_t>(pick)]);
  }

  auto* physics = engine().Get<platform::Physics>();
  auto* camera = cameraRay.get();
  if (!physics || !camera) return;
  const Transform& eye = camera->transform();
  auto hit = physics->Raycast(eye.position(), eye.forward(), kShotRange);
  if (!hit || !hit->collider) return;
  GameObject& target = hit->gameObject();
  if (target.layer != Layers::Ai) return;
  if (auto* rabbit = target.GetComponentInParent<MonsterRabbit>()) rabbit->TakeDamage(kShotDamage);
}

void GunSystems::StartReload() {
  if (!hasGun_ || isReloading_ || currentAmmo_ >= maxAmmo_ || totalAmmo_ <= 0) return;
  reloadRoutine_ = StartRoutine(Reload());
}

Routine GunSystems::Reload() {
  isReloading_ = true;
  const float reloadTime = kReloadTime;
  const float phase = reloadTime / 2;
  float elapsed = 0;
  const Quaternion tiltRotation = originalRotation_ * Quaternion::Euler(45, 0, 0);
  const Vector3 downPosition = originalPosition_ + Vector3(0, -0.3f, 0);
  Transform& t = transform();

  while (elapsed < phase) {
    float k = std::clamp(elapsed / phase, 0.0f, 1.0f);
    t.SetLocalPose(Vector3::Lerp(originalPosition_, downPosition, k),
                   Quaternion::Lerp(originalRotation_, tiltRotation, k));
    elapsed += engine().deltaTime();
    co_await NextFrame{};
  }
  PlayOneShot(reloadSound);
  elapsed = 0;
  while (elapsed < phase) {
    float k = std::clamp(elapsed / phase, 0.0f, 1.0f);
    t.SetLocalPose(Vector3::Lerp(downPosition, originalPosition_, k),
                   Quaternion::Lerp(tiltRotation, originalRotation_, k));
    elapsed += engine().deltaTime();
    co_await NextFrame{};
  }
  t.SetLocalPose(originalPosition_, originalRotation_);

  // Read now: shells added to the reserve during the reload count.
  int n = std::min(maxAmmo_ - currentAmmo_, totalAmmo_);
  currentAmmo_ += n;
  totalAmmo_ -= n;
  UpdateAmmoUI();
  isReloading_ = false;
}

Routine GunSystems::RecoilEffect() {
  isRecoiling_ = true;
  Vector3 recoilPosition = originalPosition_;
  recoilPosition.z -= recoilDistance;
  float elapsed = 0;
  Transform& t = transform();

  while (elapsed < recoilSpeed) {
    t.SetLocalPosition(Vector3::Lerp(originalPosition_, recoilPosition, elapsed / recoilSpeed));
    elapsed += engine().deltaTime();
    co_await NextFrame{};
  }
  elapsed = 0;
  while (elapsed < recoilSpeed) {
    t.SetLocalPosition(Vector3::Lerp(recoilPosition, originalPosition_, elapsed / recoilSpeed));
    elapsed += engine().deltaTime();
    co_await NextFrame{};
  }
  t.SetLocalPosition(originalPosition_);
  isRecoiling_ = false;
}

Routine GunSystems::MuzzleFlashEffect() {
  // Plays on; the effect ends by itself after the duration the scene gives it.
  if (auto* flash = muzzleFlash.get()) flash->Play();
  co_await NextFrame{};
}

}  // namespace mm
