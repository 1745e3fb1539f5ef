#include "frontend/SettingManager.h"

#include "core/Engine.h"
#include "platform/Audio.h"
#include "platform/Store.h"

namespace mm {

void SettingManager::OnCreate() {
  auto* store = engine().Get<platform::Store>();
  const float v = store ? store->GetFloat(VolumeKey, 1.0f) : 1.0f;
  if (auto* audio = engine().Get<platform::Audio>()) audio->SetListenerVolume(v);
  if (platform::Slider* s = volumeSlider.get()) {
    // Set before the handler is added, so this stores nothing.
    s->SetValue(v);
    s->onValueChanged.AddListener([this](float value) { OnVolumeChanged(value); });
  }

  const int q = store ? store->GetInt(QualityKey, 1) : 1;
  currentQualityLevel = q;
  for (int level = 0; level < 3; ++level) {
    platform::Toggle* t = ToggleOf(level);
    if (!t) continue;
    t->SetIsOn(q == level);
    t->onValueChanged.AddListener([this, level](bool on) { OnQualityChanged(level, on); });
  }
  ApplyPostProcessingSettings(q);
  if (auto* r = engine().Get<platform::Rendering>()) r->SetQualityLevel(q);
}

void SettingManager::OnVolumeChanged(float value) {
  if (auto* audio = engine().Get<platform::Audio>()) audio->SetListenerVolume(value);
  if (auto* store = engine().Get<platform::Store>()) {
    store->SetFloat(VolumeKey, value);
    store->Save();
  }
}

void SettingManager::OnQualityChanged(int qualityLevel, bool isOn) {
  if (isOn) {
    currentQualityLevel = qualityLevel;
    // Switching the others off calls their handlers at once, nested; they find a level
    // other than the current one and do nothing.
    for (int level = 0; level < 3; ++level)
      if (platform::Toggle* t = ToggleOf(level)) t->SetIsOn(level == qualityLevel);
    ApplyPostProcessingSettings(qualityLevel);
    if (auto* r = engine().Get<platform::Rendering>()) r->SetQualityLevel(qualityLevel);
    if (auto* store = engine().Get<platform::Store>()) {
      store->SetInt(QualityKey, qualityLevel);
      store->Save();
    }
    return;
  }
  if (qualityLevel != currentQualityLevel) return;
  // The player switched the selected level off: it goes back on, and is applied again.
  if (platform::Toggle* t = ToggleOf(qualityLevel)) t->SetIsOn(true);
}

void SettingManager::ApplyPostProcessingSettings(int qualityLevel) {
  if (!volumeProfile) return;
  for (auto& e : volumeProfile->effects)
    if (e) e->active = qualityLevel == 2;
}

platform::Toggle* SettingManager::ToggleOf(int level) const {
  switch (level) {
    case 0:
      return lowQualityToggle.get();
    case 1:
      return mediumQualityToggle.get();
    case 2:
      return highQualityToggle.get();
    default:
      return nullptr;
  }
}

}  // namespace mm
