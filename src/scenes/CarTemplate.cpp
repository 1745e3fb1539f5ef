#include "scenes/CarTemplate.h"

#include "car/CarDistanceTracker.h"
#include "car/CarEnterExit.h"
#include "car/FuelSystems.h"
#include "car/LightsControl.h"
#include "car/OilSystems.h"
#include "car/RadioSystem.h"
#include "car/ReverseGearUI.h"
#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"
#include "scenes/ChaseCamera.h"
#include "scenes/Models.h"
#include "scenes/SceneParts.h"

namespace mm::scenes {

CarRig BuildCar(SceneBuild& build, const GameMaterials& m, Vector3 position, Quaternion rotation) {
  CarRig rig;
  GameObject& car = build.CreateObject("Car");
  rig.root = &car;
  car.tag = "Car";
  car.layer = Layers::Vehicle;
  car.transform().SetPositionAndRotation(position, rotation);

  // Chassis: one box for the body on the root (the "Car" tag the player's ray looks for),
  // one for the cabin above it.
  car.AddComponent<platform::Rigidbody>(1200.0f);
  car.AddComponent<platform::BoxCollider>(Vector3{0, 0.02f, 0}, Vector3{1.76f, 0.5f, 4.3f});
  car.AddComponent<platform::BoxCollider>(Vector3{0, 0.5f, -0.2f}, Vector3{1.5f, 0.5f, 2.0f});

  // The controller's settings keep their defaults: a 60 l tank, full, burning fuel with the
  // revolutions, a 1 s start; the scene begins with the engine off and no control.
  auto& vc = car.AddComponent<platform::VehicleController>();
  rig.controller = &vc;

  const Color paint{0.62f, 0.12f, 0.08f, 1};  // faded desert red
  GameObject& body = Child(car, "Body", Vector3::zero());
  AddMesh(body, models::MakeCarBody(paint), m.carBody);

  // Wheels: the controller poses them from its wheel mounts each step.
  MeshRef wheel = models::MakeWheel(vc.wheelRadius, 0.24f);
  const char* wheelNames[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  for (size_t i = 0; i < 4; ++i) {
    Vector3 at = vc.wheelPositions[i] - Vector3{0, vc.suspensionRestLength, 0};
    GameObject& w = Child(car, wheelNames[i], at);
    AddMesh(w, wheel, m.wheel);
    vc.wheelVisuals[i] = &w;
  }

  // Headlight lamps share one material, which glows while the lights are on; the beams
  // are spot lights that the controller switches with its low-beam flag.
  for (float x : {-0.6f, 0.6f}) {
    GameObject& lamp = Child(car, x < 0 ? "Headlight L" : "Headlight R", {x, 0.12f, 2.17f});
    AddMesh(lamp, primitives::MakeBox({0.34f, 0.14f, 0.05f}), m.headlight);
    GameObject& beam = Child(car, x < 0 ? "Low Beam L" : "Low Beam R", {x, 0.12f, 2.2f},
                             Quaternion::Euler(4, 0, 0));
    auto& light = beam.AddComponent<platform::Light>();
    light.type = platform::Light::Type::Spot;
    light.color = {1.0f, 0.95f, 0.82f, 1};
    // Bright and long: the beams meet the road at a grazing angle, and asphalt is dark.
    light.intensity = 7;
    light.range = 70;
    light.spotAngle = 55;
    beam.SetActive(false);
    vc.lowBeamLamps.push_back(&beam);
  }

  // The chase view, behind and above, looking a little down the road. It follows the car
  // from outside its hierarchy, so the body's bounces do not shake it.
  rig.carCamera = &build.CreateObject("Car Camera");
  rig.carCamera->transform().SetPosition(position + rotation * Vector3{0, 1.9f, -6.4f});
  rig.carCamera->AddComponent<ChaseCamera>().target = &car.transform();
  auto& cam = rig.carCamera->AddComponent<platform::Camera>();
  cam.fieldOfView = 60;
  cam.nearClipPlane = 0.3f;
  cam.farClipPlane = 1200;
  rig.carCamera->AddComponent<platform::AudioListener>();

  // The rear view: a camera on the roof looking back, into a picture the dashboard shows.
  rig.rearTexture = std::make_shared<platform::RenderTexture>();
  rig.rearTexture->name = kRearViewTexture;
  rig.rearTexture->width = 512;
  rig.rearTexture->height = 192;
  rig.rearCamera = &Child(car, "Rear View Camera", {0, 1.0f, -0.9f}, Quaternion::Euler(4, 180, 0));
  auto& rear = rig.rearCamera->AddComponent<platform::Camera>();
  rear.fieldOfView = 40;
  rear.farClipPlane = 400;
  rear.targetTexture = rig.rearTexture;
  rear.depth = -1;
  rig.rearCamera->SetActive(false);  // the first press of the rear-view button shows it

  // Where the player stands after getting out: beside the driver's door.
  rig.exitPoint = &Child(car, "Exit Point", {-1.7f, -0.45f, 0.3f});

  rig.enterExit = &car.AddComponent<CarEnterExit>();
  rig.fuel = &car.AddComponent<FuelSystems>();
  rig.oil = &car.AddComponent<OilSystems>();
  rig.lights = &car.AddComponent<LightsControl>();
  rig.lights->headlightMaterial = m.headlight;
  rig.odometer = &car.AddComponent<CarDistanceTracker>();
  rig.reverseView = &car.AddComponent<ReverseGearUI>();
  rig.reverseView->reverseCamera = rig.rearCamera;

  // The radio plays inside the car: plain stereo sources, not placed in the world.
  GameObject& radio = Child(car, "Radio", {0, 0.4f, 0.6f});
  auto& music = radio.AddComponent<platform::AudioSource>();
  music.volume = 0.8f;
  auto& noise = radio.AddComponent<platform::AudioSource>();
  rig.radio = &radio.AddComponent<RadioSystem>();
  rig.radio->musicAudioSource = &music;
  rig.radio->noiseAudioSource = &noise;
  return rig;
}

}  // namespace mm::scenes
