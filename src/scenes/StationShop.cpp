#include "scenes/StationShop.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Tween.h"
#include "player/DoorSound.h"
#include "scenes/DoorMotionSound.h"
#include "scenes/SceneParts.h"
#include "scenes/Sounds.h"

namespace mm::scenes {

namespace {

constexpr float kShelfDepth = 0.4f;
constexpr float kShelfLength = 1.6f;
constexpr float kBoardHeights[3] = {0.35f, 0.85f, 1.35f};
constexpr float kBoardThickness = 0.05f;

// A wall piece between two corners of its ground plan, `y0` to `y1` high, with a collider.
void Wall(GameObject& shop, const char* name, Vector3 from, Vector3 to, float y0, float y1,
          const platform::MaterialRef& m) {
  Vector3 size{std::max(std::fabs(to.x - from.x), kWallThickness), y1 - y0,
               std::max(std::fabs(to.z - from.z), kWallThickness)};
  Vector3 at{(from.x + to.x) * 0.5f, (y0 + y1) * 0.5f, (from.z + to.z) * 0.5f};
  if (size.x > 0.01f && size.y > 0.01f && size.z > 0.01f) BoxPart(shop, name, size, at, m, true);
}

// Places one item, standing on a surface at `at` (in `parent`'s frame).
void Put(GameObject& parent, const ItemKit& kit, void (*build)(GameObject&, const ItemKit&),
         Vector3 at, float yaw = 0) {
  // A hair above the board, so the body settles onto it instead of starting inside it.
  GameObject& item =
      Child(parent, "Item", at + Vector3{0, 0.005f, 0}, Quaternion::Euler(0, yaw, 0));
  build(item, kit);
}

// A shelf unit standing on its base at the origin of `shelf`, its length along local x and
// its front toward local +z: two sides and three boards.
void Shelf(GameObject& shelf, const GameMaterials& m) {
  for (float x : {-kShelfLength * 0.5f, kShelfLength * 0.5f})
    BoxPart(shelf, "Shelf Side", {0.04f, 1.6f, kShelfDepth}, {x, 0.8f, 0}, m.metal, true);
  for (float y : kBoardHeights)
    BoxPart(shelf, "Shelf Board", {kShelfLength, kBoardThickness, kShelfDepth},
            {0, y - kBoardThickness * 0.5f, 0}, m.roof, true);
}

// Items along one board of a shelf, evenly spaced.
void Row(GameObject& shelf, const ItemKit& kit, void (*build)(GameObject&, const ItemKit&),
         int board, int count) {
  for (int i = 0; i < count; ++i) {
    float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(count) - 0.5f;
    Put(shelf, kit, build, {x * (kShelfLength - 0.2f), kBoardHeights[board], 0.02f});
  }
}

void Door(GameObject& shop, const GameMaterials& m, const ShopLayout& l, float front) {
  // The hinge stands at the doorway's post nearer its side wall, so the door swings a
  // quarter turn inward against that wall, out of the way of the shelves.
  const float side = l.doorX > 0 ? 1.0f : -1.0f;  // +1: hinged on the right-hand post
  GameObject& hinge = Child(shop, "Door Hinge", {l.doorX + side * kDoorWidth * 0.5f, 0, front});
  GameObject& panel =
      BoxPart(hinge, "Door", {kDoorWidth - 0.04f, kDoorHeight - 0.03f, 0.06f},
              {-side * kDoorWidth * 0.5f, (kDoorHeight - 0.03f) * 0.5f, 0}, m.roof, false);
  panel.tag = "Door";
  panel.AddComponent<platform::BoxCollider>(Vector3::zero(),
                                            Vector3{kDoorWidth - 0.04f, kDoorHeight - 0.03f, 0.1f});
  BoxPart(panel, "Door Pane", {kDoorWidth * 0.6f, 0.9f, 0.08f}, {0, 0.35f, 0}, m.glass, false);
  BoxPart(panel, "Door Handle", {0.14f, 0.03f, 0.14f}, {-side * (kDoorWidth * 0.5f - 0.15f), 0, 0},
          m.metal, false);

  auto& swing = hinge.AddComponent<platform::TweenAnimation>();
  platform::TweenSettings s;
  s.property = platform::TweenProperty::LocalRotation;
  s.from = {0, 0, 0};
  // A left-hinged panel reaches along +x, which +90 turns toward -z: into the shop; a
  // right-hinged one reaches along -x, which -90 turns inward.
  s.to = {0, -side * 90, 0};
  s.duration = 0.9f;
  s.ease = platform::Ease::InOutSine;
  swing.SetTween(s);

  auto& source = hinge.AddComponent<platform::AudioSource>();
  source.spatial = true;
  source.minDistance = 2;
  source.maxDistance = 30;
  const sounds::GameSounds& clips = sounds::GetGameSounds();
  auto& sound = hinge.AddComponent<DoorSound>();
  sound.doorSound = &source;
  sound.openDoor = clips.doorOpen;
  sound.closeDoor = clips.doorClose;
  auto& handler = hinge.AddComponent<DoorMotionSound>();
  handler.door = &swing;
  handler.sound = &sound;
}

void Bed(GameObject& shop, const GameMaterials& m, Vector3 at) {
  // One collider over the whole bed, on the object the ray reads the tag from.
  GameObject& bed = Child(shop, "Bed", at);
  bed.tag = "Bed";
  bed.AddComponent<platform::BoxCollider>(Vector3{0, 0.3f, 0}, Vector3{1.95f, 0.6f, 0.95f});
  BoxPart(bed, "Bed Frame", {1.95f, 0.3f, 0.95f}, {0, 0.15f, 0}, m.roof, false);
  BoxPart(bed, "Mattress", {1.85f, 0.18f, 0.88f}, {0, 0.39f, 0}, m.canopy, false);
  BoxPart(bed, "Pillow", {0.35f, 0.1f, 0.6f}, {-0.7f, 0.53f, 0}, m.wall, false);
  BoxPart(bed, "Headboard", {0.06f, 0.9f, 0.95f}, {-0.97f, 0.45f, 0}, m.roof, false);
}

void Lamp(GameObject& shop, const char* name, Vector3 at, float range) {
  GameObject& o = Child(shop, name, at);
  auto& light = o.AddComponent<platform::Light>();
  light.type = platform::Light::Type::Point;
  light.color = {1.0f, 0.93f, 0.8f, 1};
  light.intensity = 1.4f;
  light.range = range;
}

}  // namespace

GameObject& BuildShop(GameObject& station, const GameMaterials& m, const ItemKit& kit,
                      const ShopLayout& l) {
  GameObject& shop = Child(station, "Shop", l.centre);
  const float hw = l.size.x * 0.5f, hd = l.size.z * 0.5f, h = l.size.y, t = kWallThickness;
  const float front = hd - t * 0.5f, back = -hd + t * 0.5f;
  const float left = -hw + t * 0.5f, right = hw - t * 0.5f;

  // Shell: back, sides, the front either side of the doorway and above it, the roof.
  Wall(shop, "Back Wall", {-hw, 0, back}, {hw, 0, back}, 0, h, m.wall);
  Wall(shop, "Side Wall", {left, 0, -hd}, {left, 0, hd}, 0, h, m.wall);
  Wall(shop, "Side Wall", {right, 0, -hd}, {right, 0, hd}, 0, h, m.wall);
  const float d0 = l.doorX - kDoorWidth * 0.5f, d1 = l.doorX + kDoorWidth * 0.5f;
  Wall(shop, "Front Wall", {-hw, 0, front}, {d0, 0, front}, 0, h, m.wall);
  Wall(shop, "Front Wall", {d1, 0, front}, {hw, 0, front}, 0, h, m.wall);
  Wall(shop, "Lintel", {d0, 0, front}, {d1, 0, front}, kDoorHeight, h, m.wall);
  BoxPart(shop, "Roof", {l.size.x + 0.6f, 0.35f, l.size.z + 0.6f}, {0, h + 0.175f, 0}, m.roof,
          true);
  BoxPart(shop, "Ceiling", {l.size.x - 2 * t, 0.04f, l.size.z - 2 * t}, {0, h - 0.02f, 0}, m.canopy,
          false);
  // Shop windows either side of the door, on the outside of the front wall.
  for (auto [a, b] : {std::pair{-hw + t, d0}, std::pair{d1, hw - t}})
    if (b - a >= 2.8f)
      BoxPart(shop, "Window", {std::min(3.0f, b - a - 0.8f), 1.4f, 0.04f},
              {(a + b) * 0.5f, 1.8f, hd + 0.02f}, m.glass, false);

  // The partition to the back room, with an open doorway.
  const float part = -hd + l.backRoom;
  const float o0 = l.openingX - 0.6f, o1 = l.openingX + 0.6f;
  Wall(shop, "Partition", {-hw, 0, part}, {o0, 0, part}, 0, h, m.wall);
  Wall(shop, "Partition", {o1, 0, part}, {hw, 0, part}, 0, h, m.wall);
  Wall(shop, "Partition", {o0, 0, part}, {o1, 0, part}, 2.2f, h, m.wall);

  Door(shop, m, l, front);

  // Shelves: one along the left wall, facing in; one against the partition, facing the door.
  const float shopMid = (part + hd) * 0.5f;
  GameObject& wallShelf =
      Child(shop, "Shelf", {left + t * 0.5f + kShelfDepth * 0.5f + 0.02f, l.floor, shopMid},
            Quaternion::Euler(0, 90, 0));
  Shelf(wallShelf, m);
  Row(wallShelf, kit, BuildWaterItem, 0, 4);
  Row(wallShelf, kit, BuildWaterItem, 1, 3);
  Row(wallShelf, kit, BuildCansItem, 2, 4);
  // Against the partition, on the side of the doorway away from it.
  const float backX = l.openingX > 0 ? l.openingX - 1.8f : l.openingX + 1.8f;
  GameObject& backShelf =
      Child(shop, "Shelf", {backX, l.floor, part + t * 0.5f + kShelfDepth * 0.5f + 0.02f});
  Shelf(backShelf, m);
  Row(backShelf, kit, BuildBandageItem, 0, 3);
  Row(backShelf, kit, BuildCansItem, 1, 3);
  Row(backShelf, kit, BuildShellBox, 2, 2);

  // The bed along the back wall, on the side away from the back room's doorway.
  const float bedX = l.openingX > 0 ? -hw + t + 1.05f : hw - t - 1.05f;
  Bed(shop, m, {bedX, l.floor, back + t * 0.5f + 0.5f});

  Lamp(shop, "Shop Lamp", {0, h - 0.3f, shopMid}, std::max(l.size.x, 6.0f));
  Lamp(shop, "Back Room Lamp", {0, h - 0.3f, (part - hd) * 0.5f}, 5);
  return shop;
}

void BuildPumpSupplies(GameObject& station, const ItemKit& kit, Vector3 at) {
  Put(station, kit, BuildFuelCanister, at + Vector3{-0.95f, 0, 0.4f}, 10);
  Put(station, kit, BuildOilCanister, at + Vector3{-0.95f, 0, -0.35f}, -15);
}

}  // namespace mm::scenes
