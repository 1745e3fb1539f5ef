/*
 * Runs the creature as a small state machine. Each Update counts the timers down, lets detection
 * set or drop Chase and Attack, then acts on the state reached; FixedUpdate reads the same state
 * and the remembered target to move the body, so it works from the decision of the frame before.
 * Damage only lowers health. The next Update notices the death and starts a routine that swaps
 * animation for ragdoll physics and then queues the object's removal.
 */
#include "combat/MonsterRabbit.h"

#include "core/Engine.h"
#include "player/PlayerHealthSystems.h"

namespace mm {

void MonsterRabbit::OnCreate() {
  rb_ = gameObject().GetComponent<platform::Rigidbody>();
  audioSource_ = gameObject().GetComponent<platform::AudioSource>();
  SetupRagdoll();
  DisableRagdoll();
  roarTimer_ = engine().random().Range(minRoarInterval, maxRoarInterval);
  currentState_ = State::Idle;
  // Without this the timer would start at 0 and the first Update would already leave Idle.
  stateTimer_ = idleTime;
}

void MonsterRabbit::SetupRagdoll() {
  ragdollRigidbodies_.clear();
  ragdollColliders_.clear();
  for (auto* body : gameObject().GetComponentsInChildren<platform::Rigidbody>())
    ragdollRigidbodies_.emplace_back(body);
  for (auto* c : gameObject().GetComponentsInChildren<platform::Collider>())
    ragdollColliders_.emplace_back(c);
}

// The lists gathered from the children can include the creature's own collider, so both ragdoll
// switches filter through this test.
bool MonsterRabbit::IsLimbCollider(const platform::Collider& c) const {
  return &c != mainCollider.get() && &c.gameObject() != &gameObject();
}

void MonsterRabbit::DisableRagdoll() {
  for (auto& body : ragdollRigidbodies_)
    if (auto* b = body.get(); b && b != rb_.get()) b->SetKinematic(true);
  for (auto& col : ragdollColliders_)
    if (auto* c = col.get(); c && IsLimbCollider(*c)) c->SetEnabled(false);
}

void MonsterRabbit::EnableRagdoll() {
  animator->SetEnabled(false);
  if (auto* body = rb_.get()) body->SetKinematic(true);
  for (auto& body : ragdollRigidbodies_)
    if (auto* b = body.get(); b && b != rb_.get()) b->SetKinematic(false);
  for (auto& col : ragdollColliders_)
    if (auto* c = col.get(); c && IsLimbCollider(*c)) c->SetEnabled(true);
}

void MonsterRabbit::Update() {
  if (isDead_) return;
  // Tested before the timers and detection, so a creature whose health ran out since the last
  // frame neither strikes nor moves on to another state.
  if (health <= 0) {
    Die();
    return;
  }
  const float dt = engine().deltaTime();
  attackTimer_ -= dt;
  stateTimer_ -= dt;
  roarTimer_ -= dt;
  // No timed roar in Attack: the expired timer roars on the first step outside it.
  if (roarTimer_ <= 0 && currentState_ != State::Attack) {
    PlayRoar();
    roarTimer_ = engine().random().Range(minRoarInterval, maxRoarInterval);
  }
  // Detection goes first so that UpdateState acts on this frame's state: a player just come within
  // reach can be struck in the same frame.
  DetectPlayer();
  UpdateState();
}

void MonsterRabbit::DetectPlayer() {
  if (currentState_ == State::Dead) return;
  auto* physics = engine().Get<platform::Physics>();
  const Vector3 here = transform().position();
  std::vector<platform::Collider*> found;
  if (physics) found = physics->OverlapSphere(here, detectionRange, Layers::Bit(Layers::Player));

  float d = 0;
  if (!found.empty()) {
    player_ = &found.front()->gameObject();
    d = Vector3::Distance(here, player_->transform().position());
  }
  // Without a physics service nothing is found, which counts as losing the player. The sphere
  // tests colliders while d is measured between object positions, so the two limits are separate
  // tests.
  if (found.empty() || d > chaseStopRange) {
    player_.reset();
    hasSeenPlayer_ = false;
    // Idle and Wander are left alone here, since restarting them each frame would reload their
    // timers and they would never end.
    if (currentState_ == State::Chase || currentState_ == State::Attack) ChangeState(State::Idle);
    return;
  }
  if (!hasSeenPlayer_) {
    PlayRoar();
    hasSeenPlayer_ = true;
  }
  if (d <= attackRange) {
    if (currentState_ != State::Attack) ChangeState(State::Attack);
  } else if (currentState_ != State::Chase) {
    ChangeState(State::Chase);
  }
}

void MonsterRabbit::UpdateState() {
  switch (currentState_) {
    case State::Idle:
      animator->SetFloat("Move", 0.5f);
      if (stateTimer_ <= 0) ChangeState(State::Wander);
      break;
    case State::Wander:
      animator->SetFloat("Move", 1.0f);
      if (stateTimer_ <= 0) ChangeState(State::Idle);
      break;
    case State::Chase:
      animator->SetFloat("Move", 1.5f);
      break;
    case State::Attack:
      animator->SetFloat("Move", 0.5f);
      // The cooldown runs down in all living states, so stepping out of reach does not reset it:
      // with 2 s, a player who returns 1.5 s after a strike is struck 0.5 s later.
      if (attackTimer_ <= 0) {
        PerformAttack();
        attackTimer_ = attackCooldown;
      }
      break;
    case State::Dead:
      break;
  }
}

// Only Idle and Wander load stateTimer_; Chase and Attack end through detection and never read it.
void MonsterRabbit::ChangeState(State newState) {
  currentState_ = newState;
  if (newState == State::Wander) {
    float x = engine().random().Range(-1.0f, 1.0f);
    float z = engine().random().Range(-1.0f, 1.0f);
    wanderDirection_ = WanderDirectionFrom(x, z);
    stateTimer_ = wanderTime;
  } else if (newState == State::Idle) {
    stateTimer_ = idleTime;
  }
}

void MonsterRabbit::PerformAttack() {
  animator->SetTrigger("Attack");
  PlayRoar();
  GameObject* target = player_.get();
  if (!target) return;
  if (Vector3::Distance(transform().position(), target->transform().position()) > attackRange)
    return;
  // The health on the collider's own object, not its parents.
  if (auto* health = target->GetComponent<PlayerHealthSystems>()) health->TakeDamage(attackDamage);
}

void MonsterRabbit::PlayRoar() {
  auto* source = audioSource_.get();
  if (roarClips.empty() || !source) return;
  int pick = engine().random().Range(0, static_cast<int>(roarClips.size()));
  source->PlayOneShot(roarClips[static_cast<size_t>(pick)]);
}

void MonsterRabbit::FixedUpdate() {
  if (isDead_) return;
  Vector3 dir;
  float speed = 0;
  if (currentState_ == State::Wander) {
    dir = wanderDirection_;
    speed = walkSpeed;
  } else if (currentState_ == State::Chase) {
    // The target can vanish between frames; until the next detection the creature keeps to its
    // last wander direction.
    if (auto* target = player_.get())
      dir = (target->transform().position() - transform().position()).normalized();
    else
      dir = wanderDirection_;
    speed = runSpeed;
  } else {
    RestBody();  // Idle and Attack stand still and keep their facing
    return;
  }
  restSteps_ = 0;
  const float h = engine().deltaTime();
  // Flattened after normalizing, so height costs ground speed: a direction of (0.6, 0.8, 0) at 5
  // m/s moves the body 3 m/s along the ground.
  const Vector3 flat{dir.x, 0, dir.z};
  platform::Rigidbody& body = *rb_;
  body.MovePosition(body.position() + flat * (speed * h));
  // A direction with no horizontal part gives no facing to turn to, so the rotation is kept.
  if (flat.sqrMagnitude() >= 1e-10f)
    body.MoveRotation(
        Quaternion::Slerp(body.rotation(), Quaternion::LookRotation(flat, Vector3::up()), 5 * h));
}

void MonsterRabbit::RestBody() {
  platform::Rigidbody* body = rb_.get();
  if (!body || body->isKinematic() || body->IsSleeping()) {
    restSteps_ = 0;
    return;
  }
  // Still for a while under gravity means held up by the ground: nothing left to solve.
  const float still = kRestSpeed * kRestSpeed;
  // Squares are compared to spare the roots; one limit serves both linear and angular speed.
  if (body->velocity().sqrMagnitude() > still || body->angularVelocity().sqrMagnitude() > still) {
    restSteps_ = 0;
    return;
  }
  // At 0.02 s a step, 10 quiet steps are 0.2 s, so a body that is slow only for a moment, as at
  // the top of a hop, is not put to sleep.
  if (++restSteps_ < kRestSteps) return;
  restSteps_ = 0;
  body->Sleep();
}

void MonsterRabbit::TakeDamage(float damage) {
  if (isDead_) return;
  health -= damage;
  PlayRoar();
}

void MonsterRabbit::Die() {
  if (isDead_) return;
  isDead_ = true;
  currentState_ = State::Dead;
  animator->SetTrigger("Dead");
  StartRoutine(DeathSequence());
}

Routine MonsterRabbit::DeathSequence() {
  co_await WaitForSeconds{kRagdollDelay};
  EnableRagdoll();
  // The delay counts from here, so the object goes about 5.4 s after death. The engine keeps that
  // count, and the routine can end.
  engine().Destroy(&gameObject(), kRemoveDelay);
}

}  // namespace mm
