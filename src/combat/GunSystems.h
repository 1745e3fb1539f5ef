#pragma once
// The shotgun: a magazine and a reserve of shells shown on an ammunition panel, the polled
// on-screen fire and reload buttons, the shot (sound, muzzle flash, recoil and one damaging
// ray from the player's camera), the empty click and the animated reload.
//
// The player's hand actions parent the gun to the hand anchor, enable the component and call
// EquipGun(true); they call EquipGun(false) and disable it when the gun is dropped or stored.
// A reload, recoil or flash running at that moment ends where it stands: the gun stays where
// the player put it and is ready to fire and reload once it is taken again.
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "platform/Audio.h"
#include "platform/Particles.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace mm {

class GunSystems : public Component {
 public:
  Ref<GameObject> panelAmmo;                  // shown only while the gun is equipped
  Ref<platform::ParticleSystem> muzzleFlash;  // optional
  Ref<platform::Camera> cameraRay;            // the shot ray starts here, along its forward axis
  Ref<platform::TouchButton> shotButton;
  Ref<platform::TouchButton> reloadButton;
  Ref<platform::Text> ammoText;  // optional
  Ref<platform::AudioSource> shotGunSource;
  platform::AudioClipRef reloadSound;             // optional
  platform::AudioClipRef emptySound;              // optional
  std::vector<platform::AudioClipRef> shotSound;  // one picked at random per shot
  float recoilDistance = 0.2f;                    // metres back along the parent's z axis
  float recoilSpeed = 0.1f;                       // seconds for each half of the kick

  static constexpr float kShotRange = 100;
  static constexpr float kShotDamage = 40;
  static constexpr float kReloadTime = 2;

  // Hand actions: true when the gun is taken into the hand (after placing it at the anchor),
  // false when the gun in the hand is dropped or stored.
  void EquipGun(bool equipped);
  // Shell boxes: the reserve grows by `amount`, without a cap.
  void AddAmmo(int amount);

  int currentAmmo() const { return currentAmmo_; }
  int totalAmmo() const { return totalAmmo_; }
  int maxAmmo() const { return maxAmmo_; }
  bool isReloading() const { return isReloading_; }
  bool hasGun() const { return hasGun_; }
  bool isRecoiling() const { return isRecoiling_; }
  Vector3 originalPosition() const { return originalPosition_; }
  Quaternion originalRotation() const { return originalRotation_; }

 protected:
  // Engine, once when the gun first lies active in a scene: hides the panel, stops the
  // flash, records the rest pose and shows the counts.
  void OnCreate() override;
  // Engine, each frame while enabled: polls the fire button, then the reload button.
  void Update() override;
  // Engine, when the gun stops running: disabled by the hand actions (drop, store), a
  // running reload, recoil or flash ends where it stands; deactivated with the player while
  // still in the hand (getting in the car), they wait and go on when the player is back.
  void OnDisable() override;

 private:
  void Shoot();
  void StartReload();
  void UpdateAmmoUI();
  // Ends every running routine and clears their flags; the pose is left as it stands.
  void AbortRoutines();
  void PlayOneShot(const platform::AudioClipRef& clip);

  Routine Reload();
  Routine MuzzleFlashEffect();
  Routine RecoilEffect();

  int currentAmmo_ = 5;
  int totalAmmo_ = 5;
  int maxAmmo_ = 5;
  bool isReloading_ = false;
  bool hasGun_ = false;
  Vector3 originalPosition_;
  Quaternion originalRotation_;
  bool isRecoiling_ = false;

  RoutineHandle reloadRoutine_;
  RoutineHandle recoilRoutine_;
  RoutineHandle flashRoutine_;
};

}  // namespace mm
