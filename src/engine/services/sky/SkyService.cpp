#include "engine/services/sky/SkyService.h"

#include <algorithm>

namespace mm {

platform::SkyCore* SkyService::main() const {
  for (auto& r : cores_)
    if (platform::SkyCore* s = r.get())
      if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

void SkyService::Add(platform::SkyCore* s) {
  if (!s) return;
  for (auto& r : cores_)
    if (r.get() == s) return;
  cores_.emplace_back(s);
}

void SkyService::Remove(platform::SkyCore* s) {
  std::erase_if(cores_, [s](const Ref<platform::SkyCore>& r) { return !r || r.get() == s; });
}

void SkyService::Update(float dt) {
  auto list = cores_;
  for (auto& r : list) {
    platform::SkyCore* s = r.get();
    if (s && s->isActiveAndEnabled()) s->Advance(dt);
  }
  std::erase_if(cores_, [](const Ref<platform::SkyCore>& r) { return !r; });
}

SkyService& InstallSky(Engine& e) {
  if (auto* s = dynamic_cast<SkyService*>(e.Get<platform::Sky>())) return *s;
  auto& s = e.AddService<platform::Sky>(std::make_unique<SkyService>(e));
  // Components enabled before the service existed join now.
  for (auto* c : e.FindObjectsOfType<platform::SkyCore>())
    if (c->isActiveAndEnabled()) s.Add(c);
  return s;
}

}  // namespace mm
