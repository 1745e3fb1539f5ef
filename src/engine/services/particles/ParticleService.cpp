#include "engine/services/particles/ParticleService.h"

#include <algorithm>

namespace mm {

void ParticleService::Add(platform::ParticleSystem* p) {
  if (!p) return;
  for (auto& r : systems_)
    if (r.get() == p) return;
  systems_.emplace_back(p);
}

void ParticleService::Remove(platform::ParticleSystem* p) {
  std::erase_if(systems_,
                [p](const Ref<platform::ParticleSystem>& r) { return !r || r.get() == p; });
}

void ParticleService::Update(float dt) {
  auto list = systems_;
  for (auto& r : list) {
    platform::ParticleSystem* p = r.get();
    if (p && p->isActiveAndEnabled()) p->Advance(dt);
  }
  std::erase_if(systems_, [](const Ref<platform::ParticleSystem>& r) { return !r; });
}

ParticleService& InstallParticles(Engine& e) {
  if (auto* s = dynamic_cast<ParticleService*>(e.Get<platform::Particles>())) return *s;
  auto& s = e.AddService<platform::Particles>(std::make_unique<ParticleService>(e));
  // Components enabled before the service existed join now.
  for (auto* c : e.FindObjectsOfType<platform::ParticleSystem>())
    if (c->isActiveAndEnabled()) s.Add(c);
  return s;
}

}  // namespace mm
