#pragma once
// A headless on-foot player for the hand, ray and inventory tests: a body with its camera
// and hand anchors, the use, drop and store buttons with the prompt, the four inventory slots
// and the gun's buttons, the survival levels, and helpers for the things lying about (items,
// canisters, the gun, shell boxes, doors, a bed and the car). Everything is built before the
// player comes alive (Build), so creation-time lookups find what the test placed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "car/CarEnterExit.h"
#include "car/CarTestSupport.h"
#include "car/OilSystems.h"
#include "combat/GunSystems.h"
#include "core/Engine.h"
#include "engine/services/audio/AudioMixer.h"
#include "engine/services/input/InputService.h"
#include "engine/services/rendering/RenderingService.h"
#include "engine/services/sky/SkyService.h"
#include "engine/services/translation/TranslationService.h"
#include "engine/services/tween/TweenService.h"
#include "engine/services/ui/UiBuild.h"
#include "engine/services/ui/UiService.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "player/CanisterFuel.h"
#include "player/CanisterOil.h"
#include "player/PlayerHealthSystems.h"
#include "player/PlayerInventory.h"
#include "player/PlayerRaycast.h"
#include "player/PlayerStaminaSystems.h"
#include "player/PlayerWaterSystems.h"
#include "player/TakeObject.h"
#include "support/TestSupport.h"

namespace mm::test {

inline constexpr float kFrame = 0.02f;
inline constexpr float kEyeHeight = 1.0f;

// Terms with a second language, so a test can tell a translated prompt from a raw one.
inline constexpr const char* kTestTable =
    "term,English,Russian\n"
    "Shotgun shells,Shotgun shells,Патроны для дробовика\n"
    "GET IN THE CAR,GET IN THE CAR,СЕСТЬ В МАШИНУ\n"
    "POUR,POUR,ЗАЛИТЬ\n"
    "REFUEL,REFUEL,ЗАПРАВИТЬ\n"
    "Door,Door,Дверь\n"
    "Bed,Bed,Кровать\n"
    "Fill the oil,Fill the oil,Залить масло\n"
    "Water,Water,Вода\n"
    "Bandages,Bandages,Бинты\n"
    "Canned food,Canned food,Консервы\n"
    "Gasoline,Gasoline,Бензин\n"
    "Oil,Oil,Масло\n"
    "Shotgun,Shotgun,Дробовик\n"
    // Never asked for: the plain item's text is shown as it stands.
    "Предмет,Item,Вещь\n";

struct ItemKind {
  bool water = false, bandage = false, cans = false;
};
inline constexpr ItemKind kWater{true, false, false};
inline constexpr ItemKind kBandage{false, true, false};
inline constexpr ItemKind kCans{false, false, true};
inline constexpr ItemKind kPlain{};

// An item template: a 20 cm box on the Items layer with its marker and a 1 kg body.
inline TemplateRef ItemTemplate(std::string name, ItemKind kind) {
  return std::make_shared<Template>(Template{
      name, [kind](GameObject& root) {
        root.layer = Layers::Items;
        auto& marker = root.AddComponent<TakeObject>();
        marker.isWater = kind.water;
        marker.isBandageRoll = kind.bandage;
        marker.isCans = kind.cans;
        root.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{0.2f, 0.2f, 0.2f});
        auto& rb = root.AddComponent<platform::Rigidbody>(1.0f);
        rb.SetUseGravity(false);
      }});
}

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest()
      : physics(platform::InstallPhysics(te.engine)),
        ui(InstallUi(te.engine)),
        input(InstallInput(te.engine)),
        tweens(InstallTween(te.engine)),
        skyService(InstallSky(te.engine)),
        rendering(InstallRendering(te.engine)),
        mixer(InstallAudio(te.engine)) {
    auto tr = std::make_unique<TranslationService>();
    tr->LoadCsv(kTestTable);
    translation = &te->AddService<platform::Translation>(std::move(tr));

    // The on-foot body, alive only in Build.
    player = &te->CreateObject("Player");
    player->SetActive(false);
    player->layer = Layers::Player;
    camera = &te->CreateObject("Camera", &player->transform());
    camera->transform().SetLocalPosition({0, kEyeHeight, 0});
    cam = &camera->AddComponent<platform::Camera>();
    // The anchors sit low and to the right, off the line of the ray.
    hand = &te->CreateObject("TakePosition", &camera->transform()).transform();
    hand->SetLocalPosition({0.35f, -0.3f, 0.5f});
    gunHand = &te->CreateObject("ShotgunPosition", &camera->transform()).transform();
    gunHand->SetLocalPosition({0.3f, -0.25f, 0.6f});
    gunHand->SetLocalScale({0.5f, 0.5f, 0.5f});

    // Screen controls.
    playerUI = &te->CreateObject("PlayerUI");
    ui::MakeCanvas(*playerUI);
    useButton = &MakeButton("UseButton", "USE");
    dropButton = &MakeButton("DropButton", "DROP");
    storeButton = &MakeButton("StoreButton", "STORE");
    prompt = &ui::AddLabel(ui::Child(*playerUI, "Prompt", {0.5f, 0.5f}, {0, -60}, {400, 40}), "");
    waterSlot = &MakeButton("WaterSlot", "0");
    bandageSlot = &MakeButton("BandageSlot", "0");
    cansSlot = &MakeButton("CansSlot", "0");
    gunSlot = &MakeButton("GunSlot", "0");
    shootButton = &ui::Child(*playerUI, "Shoot", {1, 0}, {-100, 100}, {80, 80});
    shootButton->AddComponent<platform::TouchButton>();
    reloadButton = &ui::Child(*playerUI, "Reload", {1, 0}, {-200, 100}, {80, 80});
    reloadButton->AddComponent<platform::TouchButton>();

    // Survival levels: health on the body, water and stamina elsewhere.
    losePanel = &te->CreateObject("LosePanel", &playerUI->transform());
    losePanel->SetActive(false);
    health = &player->AddComponent<PlayerHealthSystems>();
    health->panelLose = losePanel;
    survival = &te->CreateObject("Survival");
    water = &survival->AddComponent<PlayerWaterSystems>();
    water->waterDecreaseRate = 0;  // the hand tests set the levels themselves
    stamina = &survival->AddComponent<PlayerStaminaSystems>();

    // The inventory, with its templates.
    waterPrefab = ItemTemplate("Water", kWater);
    bandagePrefab = ItemTemplate("Bandage", kBandage);
    cansPrefab = ItemTemplate("Cans", kCans);
    inventoryObject = &te->CreateObject("Inventory", &player->transform());
    inv = &inventoryObject->AddComponent<PlayerInventory>();
    inv->waterButton = waterSlot;
    inv->bandageButton = bandageSlot;
    inv->cansButton = cansSlot;
    inv->gunButton = gunSlot;
    inv->shootButton = shootButton;
    inv->reloadButton = reloadButton;
    inv->waterPrefab = waterPrefab;
    inv->bandagePrefab = bandagePrefab;
    inv->cansPrefab = cansPrefab;

    // The hands.
    source = &player->AddComponent<platform::AudioSource>();
    pr = &player->AddComponent<PlayerRaycast>();
    pr->useButton = useButton;
    pr->DropButton = dropButton;
    pr->raycastLayer = Layers::All & ~Layers::Bit(Layers::Player);
    pr->takePosition = &hand->gameObject();
    pr->shotgunPosition = &gunHand->gameObject();
    pr->raycastCamera = cam;
    pr->takeToInventoryButton = storeButton;
    pr->inventory = inv;
    pr->audioSource = source;
    pr->refuelSound = platform::AudioClip::Tone("refuel", 200, 0.3f);
    pr->fillOilSound = platform::AudioClip::Tone("fill_oil", 220, 0.3f);
    pr->eatCansSound = platform::AudioClip::Tone("eat", 240, 0.3f);
    pr->drinkWaterSound = platform::AudioClip::Tone("drink", 260, 0.3f);
    pr->bandageSound = platform::AudioClip::Tone("bandage", 280, 0.3f);
    pr->pickUpSound = platform::AudioClip::Tone("pick_up", 300, 0.3f);
    pr->interactText = prompt;
    inv->playerRaycast = pr;
  }

  platform::Button& MakeButton(const char* name, const char* label) {
    auto& o = ui::Child(*playerUI, name, {0.5f, 0}, {0, 100}, {120, 60});
    return ui::AddButton(o, label);
  }

  // Brings the player alive and runs one frame.
  void Build() {
    player->SetActive(true);
    Frame();
  }
  void Frame(int n = 1) { te->RunFrames(n, kFrame); }

  // Points the camera at a world point (the body stays where it is).
  void AimAt(Vector3 point) {
    Vector3 from = camera->transform().position();
    camera->transform().SetRotation(Quaternion::LookRotation(point - from));
  }
  void AimAt(const GameObject& o) { AimAt(o.transform().position()); }
  void AimAtSky() { camera->transform().SetRotation(Quaternion::LookRotation({0, 1, 0.01f})); }

  // Taps a button as the player would: nothing happens while it is hidden.
  bool Tap(platform::Button& b) { return ui.Click(b); }
  bool Use() { return Tap(*useButton); }

  bool Shown(const platform::Button& b) const { return b.gameObject().activeSelf(); }
  bool UseShown() const { return Shown(*useButton); }
  bool DropShown() const { return Shown(*dropButton); }
  bool StoreShown() const { return Shown(*storeButton); }
  const std::string& Prompt() const { return prompt->text; }
  // Nothing to act on: no prompt, no use button and no store button.
  bool Idle() const { return Prompt().empty() && !UseShown() && !StoreShown(); }

  // Picks `o` up as the player would: aim, a frame for the ray, then the use button.
  void Hold(GameObject& o) {
    AimAt(o);
    Frame();
    ASSERT_TRUE(Use()) << "pick-up of " << o.name;
    ASSERT_EQ(pr->currentTakenObject.get(), &o);
  }

  // A 20 cm item at a world position, standing still in the air (no gravity).
  GameObject& Item(Vector3 at, ItemKind kind, const char* name = "Item") {
    auto& o = te->Instantiate(*ItemTemplate(name, kind), at, Quaternion::identity());
    return o;
  }
  // An item straight ahead of the eye at `distance` metres.
  GameObject& ItemAhead(ItemKind kind, float distance = 2) {
    return Item({0, kEyeHeight, distance}, kind);
  }
  template <class Marker>
  GameObject& Canister(Vector3 at, float value) {
    auto& o = te->CreateObject("Canister");
    o.layer = Layers::Items;
    o.transform().SetPosition(at);
    o.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{0.3f, 0.4f, 0.2f});
    o.AddComponent<platform::Rigidbody>(2.0f).SetUseGravity(false);
    auto& marker = o.AddComponent<Marker>();
    if constexpr (std::is_same_v<Marker, CanisterFuel>)
      marker.fuelValue = value;
    else
      marker.oilValue = value;
    return o;
  }
  // The gun: a root with its body and gun component, its collider on a child.
  GunSystems& Gun(Vector3 at) {
    auto& o = te->CreateObject("Shotgun");
    o.layer = Layers::Items;
    o.transform().SetPosition(at);
    o.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    auto& stock = te->CreateObject("Stock", &o.transform());
    stock.layer = Layers::Items;
    stock.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{0.2f, 0.2f, 0.6f});
    o.AddComponent<platform::Rigidbody>(3.0f).SetUseGravity(false);
    auto& gun = o.AddComponent<GunSystems>();
    gun.SetEnabled(false);  // lying on the ground, it polls nothing
    return gun;
  }
  GameObject& Tagged(const char* name, const char* tag, Vector3 at, Vector3 size = {1, 1, 1}) {
    auto& o = te->CreateObject(name);
    o.tag = tag;
    o.transform().SetPosition(at);
    o.AddComponent<platform::BoxCollider>(Vector3::zero(), size);
    return o;
  }
  GameObject& ShellBox(Vector3 at) {
    auto& o = Tagged("Shells", "AmmoShotgun", at, {0.3f, 0.2f, 0.2f});
    o.layer = Layers::Items;
    return o;
  }
  // A door leaf on a hinge whose tween swings it open by 90 degrees in `seconds`.
  GameObject& Door(Vector3 at, float seconds = 1) {
    auto& hinge = te->CreateObject("DoorHinge");
    hinge.transform().SetPosition(at);
    auto& anim = hinge.AddComponent<platform::TweenAnimation>();
    platform::TweenSettings s;
    s.property = platform::TweenProperty::LocalRotation;
    s.from = {0, 0, 0};
    s.to = {0, -90, 0};
    s.duration = seconds;
    s.ease = platform::Ease::Linear;
    anim.SetTween(s);
    auto& leaf = te->CreateObject("DoorLeaf", &hinge.transform());
    leaf.tag = "Door";
    leaf.AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{1, 2, 0.1f});
    return leaf;
  }

  int OneShots(const std::string& clip) const {
    int n = 0;
    for (auto& e : mixer.events())
      if (e.kind == AudioEvent::Kind::OneShot && e.clip == clip) ++n;
    return n;
  }

  TestEngine te;
  platform::Physics& physics;
  UiService& ui;
  InputService& input;
  TweenService& tweens;
  SkyService& skyService;
  RenderingService& rendering;
  AudioMixer& mixer;
  platform::Translation* translation = nullptr;

  GameObject* player;
  GameObject* camera;
  platform::Camera* cam;
  Transform* hand;
  Transform* gunHand;
  GameObject* playerUI;
  platform::Button *useButton, *dropButton, *storeButton;
  platform::Text* prompt;
  platform::Button *waterSlot, *bandageSlot, *cansSlot, *gunSlot;
  GameObject *shootButton, *reloadButton;
  GameObject* losePanel;
  PlayerHealthSystems* health;
  GameObject* survival;
  PlayerWaterSystems* water;
  PlayerStaminaSystems* stamina;
  TemplateRef waterPrefab, bandagePrefab, cansPrefab;
  GameObject* inventoryObject;
  PlayerInventory* inv;
  platform::AudioSource* source;
  PlayerRaycast* pr;
};

// The player beside a car that can be entered, with its filler cap tagged "Fuel" and its
// bonnet tagged "Oil".
class PlayerCarTest : public PlayerTest {
 protected:
  PlayerCarTest() : rig(te.engine, {0, 0.6f, 4}) {
    MakeGround(te.engine);
    rig.vc->fuelTankCapacity = 100;
    rig.vc->fuelLevel = 95;
    oil = &rig.Add<OilSystems>();
    oil->currentOilLevel = 50;
    carCamera = &te->CreateObject("CarCamera", &rig.car->transform());
    carCamera->SetActive(false);
    carUI = &te->CreateObject("CarUI");
    carUI->SetActive(false);
    cee = &rig.Add<CarEnterExit>();
    cee->carCamera = carCamera;
    cee->carUI = carUI;
    cee->playerObject = player;
    cee->playerUI = playerUI;
    cee->exitPlayerPosition = &te->CreateObject("Exit", &rig.car->transform()).transform();
    cee->startStopEngine = ui::AddButton(te->CreateObject("Engine", &carUI->transform()), "");
    cee->exitCar = ui::AddButton(te->CreateObject("ExitCar", &carUI->transform()), "");
    // Filler cap on the left rear, bonnet at the front; both part of the car's body.
    fuelCap = &te->CreateObject("FillerCap", &rig.car->transform());
    fuelCap->tag = "Fuel";
    fuelCap->layer = Layers::Vehicle;
    fuelCap->transform().SetLocalPosition({-0.9f, 0.6f, -1.2f});
    fuelCap->AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{0.1f, 0.2f, 0.2f});
    bonnet = &te->CreateObject("Bonnet", &rig.car->transform());
    bonnet->tag = "Oil";
    bonnet->layer = Layers::Vehicle;
    bonnet->transform().SetLocalPosition({0, 0.85f, 1.4f});
    bonnet->AddComponent<platform::BoxCollider>(Vector3::zero(), Vector3{1.2f, 0.1f, 0.8f});
    rig.Activate();
    te->RunFrames(30, kFrame);  // settles on its wheels
    // The player stands left of the car's rear.
    player->transform().SetPosition({-2.2f, 0, 2.2f});
    camera->transform().SetLocalPosition({0, 1.7f, 0});  // high enough to see the bonnet
  }
  void AimAtCarBody() { AimAt(rig.car->transform().position() + Vector3{0, 0.2f, 0}); }

  CarRig rig;
  OilSystems* oil;
  GameObject *carCamera, *carUI;
  CarEnterExit* cee;
  GameObject *fuelCap, *bonnet;
};

}  // namespace mm::test
