#include "scenes/PlayerScene.h"

#include "engine/core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "platform/Physics.h"
#include "platform/Sky.h"
#include "player/PlayerHealthSystems.h"
#include "player/PlayerStaminaSystems.h"
#include "player/PlayerWaterSystems.h"
#include "scenes/HealthInCarDisplay.h"
#include "scenes/SceneParts.h"

namespace mm::scenes {

void AddRefuelTargets(const CarRig& car) {
  GameObject& root = *car.root;
  // The filler cap on the driver's side behind the door, standing a little proud of the
  // body so a look at the flank finds it before the "Car" box.
  GameObject& cap = Child(root, "Fuel Filler", {-0.92f, 0.12f, -1.35f});
  cap.tag = "Fuel";
  cap.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{0.2f, 0.24f, 0.32f})
      .SetTrigger(true);
  auto mat = std::make_shared<platform::Material>("Filler Cap");
  mat->color = {0.1f, 0.1f, 0.1f, 1};
  AddMesh(Child(cap, "Cap", {-0.01f, 0, 0}), primitives::MakeBox({0.04f, 0.14f, 0.18f}), mat);
  // The bonnet: a thin box over it, met first by a look down at the engine.
  GameObject& bonnet = Child(root, "Bonnet", {0, 0.31f, 1.45f});
  bonnet.tag = "Oil";
  bonnet.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{1.5f, 0.12f, 1.2f})
      .SetTrigger(true);
}

PlayerSceneRig BuildPlayerScene(SceneBuild& build, const PlayerRig& player, const CarRig& car,
                                const Dashboard& dash, const WorldTemplates& templates,
                                platform::SkyCore* sky) {
  (void)templates;
  (void)sky;
  PlayerSceneRig r;
  r.hud = BuildPlayerHud(build, dash);
  AddRefuelTargets(car);

  // The creature looks the health up on the object of the collider it finds on layer
  // "Player": the body.
  r.health = &player.root->AddComponent<PlayerHealthSystems>();
  r.health->playerBar = r.hud.healthFill;
  r.health->panelLose = r.hud.losePanel;

  GameObject& survival = build.CreateObject("Player Survival");
  r.survival = &survival;
  r.water = &survival.AddComponent<PlayerWaterSystems>();
  r.water->waterBar = r.hud.waterFill;
  r.stamina = &survival.AddComponent<PlayerStaminaSystems>();
  r.stamina->staminaBar = r.hud.staminaFill;
  survival.AddComponent<HealthInCarDisplay>().health = r.health;
  return r;
}

}  // namespace mm::scenes
