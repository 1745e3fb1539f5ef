#include "scenes/PlayerScene.h"

#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"
#include "player/PlayerHealthSystems.h"
#include "player/PlayerInventory.h"
#include "player/PlayerRaycast.h"
#include "player/PlayerStaminaSystems.h"
#include "player/PlayerWaterSystems.h"
#include "scenes/ButtonShortcut.h"
#include "scenes/HealthInCarDisplay.h"
#include "scenes/ItemTemplates.h"
#include "scenes/SceneParts.h"
#include "scenes/Sounds.h"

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

  // The hands, on the body with the eyes and the hand anchors.
  PlayerRaycast& ray = player.root->AddComponent<PlayerRaycast>();
  r.raycast = &ray;
  ray.useButton = dash.useButton;
  ray.DropButton = r.hud.dropButton;
  ray.raycastLayer = kInteractionLayers;
  ray.takePosition = player.takePosition;
  ray.shotgunPosition = player.shotgunPosition;
  ray.raycastCamera = player.camera->GetComponent<platform::Camera>();
  ray.takeToInventoryButton = r.hud.storeButton;
  ray.bedAnimationObject = r.hud.fade;
  ray.nimbraCore = sky;
  ray.interactText = r.hud.prompt;
  // The hands' sounds play close by, not placed in the world.
  auto& hands = player.camera->AddComponent<platform::AudioSource>();
  ray.audioSource = &hands;
  const sounds::GameSounds& clips = sounds::GetGameSounds();
  ray.refuelSound = clips.refuel;
  ray.fillOilSound = clips.fillOil;
  ray.eatCansSound = clips.eatCans;
  ray.drinkWaterSound = clips.drinkWater;
  ray.bandageSound = clips.bandage;
  ray.pickUpSound = clips.pickUp;

  PlayerInventory& inventory = player.root->AddComponent<PlayerInventory>();
  r.inventory = &inventory;
  inventory.waterButton = r.hud.water.button;
  inventory.bandageButton = r.hud.bandage.button;
  inventory.cansButton = r.hud.cans.button;
  inventory.gunButton = r.hud.gun.button;
  inventory.waterPrefab = templates.items.water;
  inventory.bandagePrefab = templates.items.bandage;
  inventory.cansPrefab = templates.items.cans;
  inventory.playerRaycast = &ray;
  ray.inventory = &inventory;

  // Keys for the on-screen buttons (the desktop maps them; see desktop/Controls.h).
  GameObject& keys = build.CreateObject("Player Shortcuts");
  auto shortcut = [&keys](std::string_view input, std::vector<platform::Selectable*> targets) {
    auto& s = keys.AddComponent<ButtonShortcut>();
    s.inputButton = input;
    s.skipCovered = true;  // not through the lose panel
    for (auto* t : targets) s.targets.emplace_back(t);
  };
  shortcut(platform::Buttons::Drop, {r.hud.dropButton});
  shortcut(platform::Buttons::Store, {r.hud.storeButton});
  shortcut(platform::Buttons::Slot1, {r.hud.water.button});
  shortcut(platform::Buttons::Slot2, {r.hud.bandage.button});
  shortcut(platform::Buttons::Slot3, {r.hud.cans.button});
  shortcut(platform::Buttons::Slot4, {r.hud.gun.button});
  shortcut(platform::Buttons::Submit, {r.hud.startAgainButton});
  shortcut(platform::Buttons::Menu, {r.hud.menuButton});
  return r;
}

void LinkGunButtons(const PlayerSceneRig& player, GameObject* fire, GameObject* reload) {
  player.inventory->shootButton = fire;
  player.inventory->reloadButton = reload;
}

}  // namespace mm::scenes
