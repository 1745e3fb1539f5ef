#pragma once
// The screen: the car's dashboard and controls (shown while driving) and the on-foot
// controls (shown while walking), laid out for 1280 x 720 reference pixels.
#include "core/Scene.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace mm {
class EngineButtonLamp;
class PedalButton;
}  // namespace mm

namespace mm::scenes {

// Sprite names the renderer draws round shapes with; an unknown sprite is a plain rectangle.
inline constexpr const char* kCircleSprite = "circle";

struct Dashboard {
  GameObject* canvas = nullptr;
  GameObject* carUI = nullptr;     // everything of the car; active while driving
  GameObject* playerUI = nullptr;  // stick, look pad and use button; active on foot

  platform::Button* engineButton = nullptr;
  EngineButtonLamp* engineLamp = nullptr;  // its car is set by the scene
  platform::Button* exitButton = nullptr;
  platform::Button* lightsButton = nullptr;
  platform::Button* rearViewButton = nullptr;
  platform::Button* radioPlay = nullptr;
  platform::Button* radioStop = nullptr;
  platform::Button* radioNext = nullptr;
  platform::Button* radioPrevious = nullptr;
  platform::Text* stationLabel = nullptr;
  platform::Text* odometerLabel = nullptr;

  platform::Image* fuelFill = nullptr;
  platform::Image* fuelLamp = nullptr;
  Transform* fuelNeedle = nullptr;
  platform::Image* oilFill = nullptr;
  platform::Image* oilLamp = nullptr;
  Transform* oilNeedle = nullptr;
  GameObject* speedNeedle = nullptr;  // carries SpeedometerNeedle
  GameObject* rpmNeedle = nullptr;    // carries TachometerNeedle
  GameObject* rearViewImage = nullptr;

  PedalButton* throttle = nullptr;
  PedalButton* brake = nullptr;
  PedalButton* steerLeft = nullptr;
  PedalButton* steerRight = nullptr;

  platform::TouchStick* stick = nullptr;
  platform::LookPad* lookPad = nullptr;
  platform::Button* useButton = nullptr;
};

// `inCar` decides which half is shown at the start. The rear view's picture shows
// `rearView` and starts hidden.
Dashboard BuildDashboard(SceneBuild& build, const platform::RenderTextureRef& rearView, bool inCar);

}  // namespace mm::scenes
