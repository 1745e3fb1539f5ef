#pragma once
// The car: body, wheels, lamps, cameras and the car systems on its root object.
#include "core/Scene.h"
#include "platform/Rendering.h"
#include "scenes/Materials.h"

namespace mm {
class CarDistanceTracker;
class CarEnterExit;
class FuelSystems;
class LightsControl;
class OilSystems;
class RadioSystem;
class ReverseGearUI;
namespace platform {
class VehicleController;
}
}  // namespace mm

namespace mm::scenes {

struct CarRig {
  GameObject* root = nullptr;  // tagged "Car"; carries the controller and the car systems
  platform::VehicleController* controller = nullptr;
  CarEnterExit* enterExit = nullptr;
  FuelSystems* fuel = nullptr;
  OilSystems* oil = nullptr;
  LightsControl* lights = nullptr;
  CarDistanceTracker* odometer = nullptr;
  ReverseGearUI* reverseView = nullptr;
  RadioSystem* radio = nullptr;      // on the child "Radio"
  GameObject* carCamera = nullptr;   // chase view (a scene root), active while driving
  GameObject* rearCamera = nullptr;  // renders into rearTexture; hidden until asked for
  GameObject* exitPoint = nullptr;   // beside the driver's door
  platform::RenderTextureRef rearTexture;
};

// The name the rear view's picture goes by between its camera and the on-screen image.
inline constexpr const char* kRearViewTexture = "RearView";

// Builds the car at a world pose; the car systems' screen references are left for the
// dashboard to fill in.
CarRig BuildCar(SceneBuild& build, const GameMaterials& materials, Vector3 position,
                Quaternion rotation);

}  // namespace mm::scenes
