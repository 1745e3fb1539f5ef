#pragma once
// The settings panel: a master-volume slider and three toggles for low, medium and high
// graphics quality that act as one exclusive group. The stored volume and quality are
// applied when the component comes alive; every change is applied, stored and saved at
// once. High quality alone turns the effects of `volumeProfile` on.
//
// Keep it on an object that is active when the scene starts (the panel itself may start
// hidden): it applies the stored settings when it is created.
#include <string_view>

#include "core/Component.h"
#include "core/Ref.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace mm {

class SettingManager : public Component {
 public:
  Ref<platform::Slider> volumeSlider;  // optional
  // Optional at creation, but once a toggle's handler runs all three must be set.
  Ref<platform::Toggle> lowQualityToggle;
  Ref<platform::Toggle> mediumQualityToggle;
  Ref<platform::Toggle> highQualityToggle;
  platform::ProfileRef volumeProfile;  // optional
  static constexpr std::string_view VolumeKey = "MasterVolume";
  static constexpr std::string_view QualityKey = "GraphicsQuality";
  int currentQualityLevel = 0;  // 0 low, 1 medium, 2 high; read from the store at creation

  // The slider's change handler.
  void OnVolumeChanged(float value);
  // The toggle group: a toggle of `qualityLevel` switched to `isOn`.
  void OnQualityChanged(int qualityLevel, bool isOn);
  // Every effect of volumeProfile on at level 2, off otherwise.
  void ApplyPostProcessingSettings(int qualityLevel);

 protected:
  // Engine, once when the object is first active in a loaded scene: applies the stored
  // volume and quality and binds the slider and toggles. Nothing is stored here.
  void OnCreate() override;

 private:
  platform::Toggle* ToggleOf(int level) const;
};

}  // namespace mm
