/*
 * Steps the clocks of the enabled sky cores each frame and offers the first active one in the list
 * as the main sky, or null when none is active.
 */
#include "engine/services/sky/SkyService.h"

#include <algorithm>

namespace mm {

platform::SkyCore* SkyService::main() const {
  for (auto& r : cores_.items())
    if (platform::SkyCore* s = r.get())
      if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

void SkyService::Add(platform::SkyCore* s) {
  cores_.Add(s);
}

void SkyService::Remove(platform::SkyCore* s) {
  cores_.Remove(s);
}

void SkyService::Update(float dt) {
  cores_.StepLive([dt](platform::SkyCore& c) { c.Advance(dt); });
}

SkyService& InstallSky(Engine& e) {
  return InstallStepping<platform::Sky, SkyService, platform::SkyCore>(e);
}

}  // namespace mm
