#pragma once
#include <vector>

#include "core/Engine.h"
#include "engine/services/ComponentList.h"
#include "platform/Particles.h"

namespace mm {

// Steps every enabled particle effect once a frame with scaled time, after the components'
// Update.
class ParticleService final : public Service, public platform::Particles {
 public:
  explicit ParticleService(Engine& e) : engine_(e) {}

  void Add(platform::ParticleSystem* p) override;
  void Remove(platform::ParticleSystem* p) override;

  // Engine: each frame after the components' Update.
  void Update(float dt) override;

  size_t activeCount() const { return systems_.size(); }

 private:
  Engine& engine_;
  ComponentList<platform::ParticleSystem> systems_;
};

// Adds the particle service to an engine (once; a second call returns the first). Components
// already enabled join it.
ParticleService& InstallParticles(Engine& e);

}  // namespace mm
