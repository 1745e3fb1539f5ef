/*
 * Emits particles in bursts and at a steady rate, moves them under gravity and removes them when
 * their lifetime is over. Play resets the clock and fires the burst; Advance then ages the
 * particles and emits new ones. Both ways of emitting go through Emit, which keeps to
 * maxParticles.
 */
#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "platform/Particles.h"

namespace mm::platform {

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::OnCreate() {
  // A Play or Stop made before creation takes precedence over playOnAwake.
  if (playOnAwake && !commanded_) Play();
}

void ParticleSystem::OnEnable() {
  if (auto* s = engine().Get<Particles>()) s->Add(this);
}

void ParticleSystem::OnDisable() {
  if (auto* s = engine().Get<Particles>()) s->Remove(this);
}

void ParticleSystem::Play() {
  commanded_ = true;
  time_ = 0;
  emitAccumulator_ = 0;
  playing_ = true;
  emitting_ = true;
  Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
  commanded_ = true;
  emitting_ = false;
  // Particles that are not cleared still move and fade in Advance until they die.
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int n) {
  if (n <= 0) return;
  if (!seeded_) {
    random_.Seed(randomSeed);
    seeded_ = true;
  }
  const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
  n = std::min(n, room);
  const Transform& t = transform();
  const Quaternion rot = worldSpace ? t.rotation() : Quaternion::identity();
  const Vector3 origin = worldSpace ? t.position() : Vector3::zero();
  const float cone = std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad;
  for (int i = 0; i < n; ++i) {
    // Uniform over the cone's cap: cos(theta) uniform in [cos(cone), 1].
    float cosT = 1 - random_.value() * (1 - std::cos(cone));
    // Rounding could push the difference just below 0, and the root would then be NaN.
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = random_.value() * 2 * kPi;
    Vector3 dir{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
    Particle p;
    p.position = origin;
    p.velocity = rot * dir * startSpeed;
    p.lifetime = std::max(1e-3f, startLifetime);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Advance(float dt) {
  if (dt <= 0) return;
  // Live particles age and move.
  const Vector3 g = Vector3::down() * (kGravity * gravityModifier);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    p.color = Color::Lerp(startColor, endColor, p.age / p.lifetime);
  }
  // Emission comes after this pass, so new particles start at age 0 and first move in the next
  // Advance.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    float left = dt;
    // A long frame may cross several loop ends.
    while (left > 0 && emitting_) {
      // Without the floor, a looping effect of duration 0 would step by 0 forever.
      const float d = std::max(1e-4f, duration);
      float step = std::min(left, d - time_);
      emitAccumulator_ += std::max(0.0f, emissionRate) * step;
      // The fraction carries over: at 10 per second a step of 0.25 gives 2.5, so 2 are emitted and
      // 0.5 is kept.
      int n = static_cast<int>(emitAccumulator_);
      emitAccumulator_ -= static_cast<float>(n);
      Emit(n);
      time_ += step;
      left -= step;
      if (time_ >= d - 1e-6f) {
        if (loop) {
          time_ = 0;
          Emit(burstCount);
        } else {
          time_ = d;
          emitting_ = false;
        }
      }
    }
  }
  // When emission runs out by itself, the effect counts as playing until its last particle has
  // died.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace mm::platform
