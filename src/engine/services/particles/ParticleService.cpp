/*
 * Keeps the list that particle systems join and leave through Add and Remove, and passes the
 * frame's dt to Advance on the systems that StepLive visits.
 */
#include "engine/services/particles/ParticleService.h"

#include <algorithm>

namespace mm {

void ParticleService::Add(platform::ParticleSystem* p) {
  systems_.Add(p);
}

void ParticleService::Remove(platform::ParticleSystem* p) {
  systems_.Remove(p);
}

void ParticleService::Update(float dt) {
  systems_.StepLive([dt](platform::ParticleSystem& c) { c.Advance(dt); });
}

ParticleService& InstallParticles(Engine& e) {
  return InstallStepping<platform::Particles, ParticleService, platform::ParticleSystem>(e);
}

}  // namespace mm
