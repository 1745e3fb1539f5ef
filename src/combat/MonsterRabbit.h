#pragma once
// The monster rabbit: stands and wanders about, notices the on-foot player inside a sphere
// around it, runs at them, strikes at close range with a cooldown, roars now and then, takes
// shotgun damage and, when its health is used up, goes limp as a ragdoll and is removed.
// It decides in the frame step and moves its own rigid body in the fixed step. It reaches
// the player only through the collider on layer "Player" and the PlayerHealthSystems on that
// collider's object.
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Physics.h"

namespace mm {

class MonsterRabbit : public Component {
 public:
  enum class State { Idle = 0, Wander = 1, Chase = 2, Attack = 3, Dead = 4 };

  float health = 100;
  float walkSpeed = 2;        // m/s in Wander
  float runSpeed = 5;         // m/s in Chase
  float detectionRange = 20;  // m, radius of the detection sphere
  float chaseStopRange = 30;  // m, a detected player farther than this is dropped
  float attackRange = 2;      // m
  float attackDamage = 20;    // player health per strike
  float attackCooldown = 2;   // s between strikes
  float idleTime = 3;         // s
  float wanderTime = 5;       // s
  float minRoarInterval = 5;  // s
  float maxRoarInterval = 15;
  std::vector<platform::AudioClipRef> roarClips;  // none: the creature is silent
  Ref<platform::Collider> mainCollider;  // the body collider the ragdoll switches leave alone
  Ref<platform::Animator> animator;      // must be set

  // Time the ragdoll takes to come on after death, and how long the body then lies.
  static constexpr float kRagdollDelay = 0.4f;
  static constexpr float kRemoveDelay = 5.0f;
  // A standing creature whose body has stayed this slow for this many fixed steps rests on
  // the ground: its body is put to sleep, so the world stops solving it against the ground
  // until it walks, runs or is pushed again.
  static constexpr float kRestSpeed = 0.05f;  // m/s
  static constexpr int kRestSteps = 10;

  // The walking direction of a Wander period from its two draws: (x, 0, z) scaled to length
  // 1, or zero when that length is 1e-5 or less (the creature then stands for the period).
  static Vector3 WanderDirectionFrom(float x, float z) { return Vector3{x, 0, z}.normalized(); }

  // The shotgun: `damage` less health and a roar, on a living creature only. Death comes at
  // the creature's next frame step.
  void TakeDamage(float damage);

  State currentState() const { return currentState_; }
  bool isDead() const { return isDead_; }
  bool hasSeenPlayer() const { return hasSeenPlayer_; }
  GameObject* player() const { return player_.get(); }
  Vector3 wanderDirection() const { return wanderDirection_; }
  float stateTimer() const { return stateTimer_; }
  float attackTimer() const { return attackTimer_; }
  float roarTimer() const { return roarTimer_; }
  platform::Rigidbody* rb() const { return rb_.get(); }
  platform::AudioSource* audioSource() const { return audioSource_.get(); }
  const std::vector<Ref<platform::Rigidbody>>& ragdollRigidbodies() const {
    return ragdollRigidbodies_;
  }
  const std::vector<Ref<platform::Collider>>& ragdollColliders() const { return ragdollColliders_; }

 protected:
  // Engine, once when the creature first lies active in a scene: finds its body and audio
  // source, gathers and stiffens the ragdoll, draws the first roar interval and idles.
  void OnCreate() override;
  // Engine, each frame: death check, timers, timed roar, detection and the state machine.
  void Update() override;
  // Engine, each fixed step before the physics step: walks or runs and turns the body.
  void FixedUpdate() override;

 private:
  void SetupRagdoll();
  void DisableRagdoll();
  void EnableRagdoll();
  void DetectPlayer();
  void UpdateState();
  void ChangeState(State newState);
  void PlayRoar();
  void PerformAttack();
  void Die();
  Routine DeathSequence();
  // Colliders that the ragdoll switches turn on and off: not mainCollider, not on our object.
  bool IsLimbCollider(const platform::Collider& c) const;
  // Idle and Attack, each fixed step: lets a body that has come to rest sleep.
  void RestBody();

  Ref<platform::Rigidbody> rb_;
  Ref<platform::AudioSource> audioSource_;
  Ref<GameObject> player_;
  std::vector<Ref<platform::Rigidbody>> ragdollRigidbodies_;
  std::vector<Ref<platform::Collider>> ragdollColliders_;
  State currentState_ = State::Idle;
  Vector3 wanderDirection_ = Vector3::zero();
  float stateTimer_ = 0;
  float attackTimer_ = 0;
  float roarTimer_ = 0;
  bool hasSeenPlayer_ = false;
  bool isDead_ = false;
  int restSteps_ = 0;  // fixed steps in a row that the standing body has been still
};

}  // namespace mm
