// The game as a player starts it: the game scene in a hidden window, on foot beside the car;
// in, the engine started from the dashboard, the throttle held, and a look at the last
// picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "SceneRunTestSupport.h"
#include "car/CarDistanceTracker.h"
#include "car/CarEnterExit.h"
#include "desktop/SceneRun.h"
#include "engine/services/input/InputService.h"
#include "engine/store/FileStore.h"
#include "engine/store/StoreService.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Sky.h"
#include "platform/Vehicle.h"
#include "platform/Walker.h"
#include "player/DoorSound.h"
#include "player/PlayerRaycast.h"
#include "player/TakeObject.h"
#include "support/TestSupport.h"

namespace mm::desktop {
namespace {

// The game opens on foot beside the car: get in.
void GetIn(Engine& e) {
  auto* car = e.FindFirstObjectOfType<CarEnterExit>();
  ASSERT_NE(car, nullptr);
  car->EnterCar(car->playerObject.get());
  ASSERT_TRUE(car->carUI->activeInHierarchy());
}

bool IsSky(Color c) {
  return c.b > c.r && c.b > 0.5f;
}
bool IsSand(Color c) {
  return c.r > c.b + 0.15f && c.r > 0.45f;
}
bool IsAsphalt(Color c) {
  return c.r < 0.4f && c.g < 0.4f && c.b < 0.4f && std::abs(c.r - c.b) < 0.08f;
}

TEST(GameSmoke, DrivingTheRoadShowsSkyRoadAndSandAndTheOdometerCounts) {
  UseHeadlessDrivers();
  test::TempDir data;  // outlives the engine, which saves the car's state as it shuts down
  test::TestEngine engine;
  {
    // Just short of half a kilometre already driven, so a short drive turns the label.
    FileStore store(data.file(kStoreFileName), engine->log());
    store.SetFloat("PlayerDistance", 0.45f);
    ASSERT_TRUE(store.Save());
  }
  SceneRun run = SceneRunFor("Game", data.path(), 600, 7);
  run.beforeFrame = [](Engine& e, int frame) {
    if (frame == 1) GetIn(e);
    if (frame == 2) {
      EXPECT_TRUE(TapObject(e, "Engine Button"));
    }
    // The engine runs after its start delay; then hold the throttle.
    e.Get<InputService>()->SetAxis(platform::Axes::Throttle, frame >= 90 ? 1.0f : 0.0f);
  };
  SceneRunResult r = RunScene(engine.engine, run);
  if (r.init == InitResult::NoDisplay) GTEST_SKIP() << r.error;
  ASSERT_TRUE(r.ok()) << r.error;

  auto* car = engine->FindFirstObjectOfType<platform::VehicleController>();
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(car->engineRunning());
  EXPECT_GT(car->speed(), 60.0f);
  auto* odometer = engine->FindFirstObjectOfType<CarDistanceTracker>();
  ASSERT_NE(odometer, nullptr);
  EXPECT_GT(odometer->totalDistance(), 0.5f);
  ASSERT_TRUE(odometer->distanceText);
  EXPECT_EQ(odometer->distanceText->text, "1KM");

  std::string error;
  const std::string shot = data.file("smoke.png");
  ASSERT_TRUE(r.picture.SavePng(shot, error)) << error;
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);
  KeepShot(r.picture, "game-smoke");

  const Picture& p = r.picture;
  // Sky above the horizon on both sides of the mirror, sand to the sides below it, and the
  // road around the car (the road winds, so count asphalt across the car's row).
  EXPECT_TRUE(IsSky(p.Average(60, 90, 120, 110))) << "left sky";
  EXPECT_TRUE(IsSky(p.Average(520, 90, 580, 110))) << "right sky";
  EXPECT_TRUE(IsSand(p.Average(20, 160, 60, 180))) << "left sand";
  EXPECT_TRUE(IsSand(p.Average(580, 160, 620, 180))) << "right sand";
  int asphalt = 0, total = 0;
  for (int y = 185; y < 205; y += 2)
    for (int x = 0; x < p.width; x += 4, ++total) asphalt += IsAsphalt(p.At(x, y)) ? 1 : 0;
  EXPECT_GT(asphalt, total / 8) << "road around the car";
}

// At night the headlights light the road ahead enough to drive by.
TEST(GameSmoke, HeadlightsLightTheRoadAheadAtNight) {
  UseHeadlessDrivers();
  // The asphalt a few car lengths ahead, above the car's roof and below the horizon.
  auto roadAhead = [](bool lights, Color& out) {
    test::TempDir data;
    test::TestEngine engine;
    SceneRun run = SceneRunFor("Game", data.path(), 30, 7);
    run.afterSetUp = [](Engine& e) {
      if (auto* sky = e.Get<platform::Sky>(); sky && sky->main()) sky->main()->SetTimeline(23);
    };
    run.beforeFrame = [lights](Engine& e, int frame) {
      if (frame == 1) GetIn(e);
      if (frame == 2 && lights) {
        EXPECT_TRUE(TapObject(e, "Lights Button"));
      }
    };
    SceneRunResult r = RunScene(engine.engine, run);
    if (!r.ok()) return r;
    out = r.picture.Average(290, 172, 350, 192);
    KeepShot(r.picture, lights ? "night-lights" : "night");
    return r;
  };
  Color dark, lit;
  SceneRunResult off = roadAhead(false, dark);
  if (off.init == InitResult::NoDisplay) GTEST_SKIP() << off.error;
  ASSERT_TRUE(off.ok()) << off.error;
  SceneRunResult on = roadAhead(true, lit);
  ASSERT_TRUE(on.ok()) << on.error;
  EXPECT_LT(dark.r + dark.g + dark.b, 0.15f) << "the night is dark";
  EXPECT_GT(lit.r + lit.g + lit.b, dark.r + dark.g + dark.b + 0.2f) << "the beams reach the road";
}

// Inside a gas station's shop: the lamps light it (the sun does not reach in), and a look
// at a bottle on the shelf shows its prompt.
TEST(GameSmoke, InsideAShopTheShelvesAreLitAndABottleIsAimedAt) {
  UseHeadlessDrivers();
  test::TempDir data;
  test::TestEngine engine;
  SceneRun run = SceneRunFor("Game", data.path(), 90, 7);
  static GameObject* body;
  static GameObject* bottle;
  run.beforeFrame = [](Engine& e, int frame) {
    auto* car = e.FindFirstObjectOfType<CarEnterExit>();
    ASSERT_NE(car, nullptr);
    body = car->playerObject.get();
    auto* hands = body->GetComponent<PlayerRaycast>();
    if (frame == 10) {
      // In through the nearest station's door.
      DoorSound* door = nullptr;
      for (auto* d : e.FindObjectsOfType<DoorSound>())
        if (!door ||
            Vector3::Distance(d->transform().position(), body->transform().position()) <
                Vector3::Distance(door->transform().position(), body->transform().position()))
          door = d;
      ASSERT_NE(door, nullptr);
      Transform& h = door->transform();
      Vector3 doorMid = h.position();
      for (auto* c : door->gameObject().GetComponentsInChildren<platform::Collider>())
        if (c->gameObject().CompareTag("Door")) doorMid = c->bounds().center;
      doorMid.y = h.position().y;
      Vector3 inside = doorMid - h.forward() * 1.6f;
      body->GetComponent<platform::FirstPersonWalker>()->Teleport(inside);
      bottle = nullptr;
      for (auto* t : e.FindObjectsOfType<TakeObject>())
        if (t->isWater &&
            (!bottle || Vector3::Distance(t->transform().position(), inside) <
                            Vector3::Distance(bottle->transform().position(), inside)))
          bottle = &t->gameObject();
      ASSERT_NE(bottle, nullptr);
    }
    if (frame > 40 && bottle) {
      // Turn to the bottle through the look input.
      Vector3 d = bottle->GetComponent<platform::Collider>()->bounds().center -
                  hands->raycastCamera->transform().position();
      Vector3 f = body->transform().forward();
      float yaw = (std::atan2(d.x, d.z) - std::atan2(f.x, f.z)) * kRad2Deg;
      while (yaw > 180) yaw -= 360;
      while (yaw < -180) yaw += 360;
      float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg -
                    body->GetComponent<platform::FirstPersonWalker>()->pitch();
      e.Get<InputService>()->AddLookDelta({yaw, pitch});
    }
  };
  SceneRunResult r = RunScene(engine.engine, run);
  if (r.init == InitResult::NoDisplay) GTEST_SKIP() << r.error;
  ASSERT_TRUE(r.ok()) << r.error;
  KeepShot(r.picture, "shop");
  auto* hands = body->GetComponent<PlayerRaycast>();
  EXPECT_EQ(hands->interactText->text, "Water");
  // The walls round the shelf are lit, not in the dark.
  const Color wall = r.picture.Average(20, 20, 620, 340);
  EXPECT_GT(wall.r + wall.g + wall.b, 1.2f) << wall.r << " " << wall.g << " " << wall.b;
}

}  // namespace
}  // namespace mm::desktop
