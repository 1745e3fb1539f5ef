#pragma once
#include <vector>

#include "core/Engine.h"
#include "engine/services/ComponentList.h"
#include "platform/Sky.h"

namespace mm {

// Moves every enabled sky core's clock once a frame with scaled time, after the
// components' Update.
class SkyService final : public Service, public platform::Sky {
 public:
  explicit SkyService(Engine& e) : engine_(e) {}

  platform::SkyCore* main() const override;
  void Add(platform::SkyCore* s) override;
  void Remove(platform::SkyCore* s) override;

  // Engine: each frame after the components' Update.
  void Update(float dt) override;

 private:
  Engine& engine_;
  ComponentList<platform::SkyCore> cores_;
};

// Adds the sky service to an engine (once; a second call returns the first). Components
// already enabled join it.
SkyService& InstallSky(Engine& e);

}  // namespace mm
