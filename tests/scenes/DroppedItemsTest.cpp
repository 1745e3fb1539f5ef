// What the player drops stays on top of the road and the sand: every kind of thing the hand
// can hold, dropped looking down at the feet (the drop's push then throws it at the ground),
// ahead and up, lands and stays above the ground, within a stone's throw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneTestSupport.h"
#include "car/CarEnterExit.h"
#include "combat/GunSystems.h"
#include "combat/MonsterRabbit.h"
#include "core/Engine.h"
#include "engine/services/input/InputService.h"
#include "platform/Physics.h"
#include "platform/Ui.h"
#include "platform/Walker.h"
#include "player/PlayerRaycast.h"
#include "scenes/GameScenes.h"
#include "scenes/GameSetup.h"
#include "scenes/ItemTemplates.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Case {
  const char* item;  // which thing is in the hand
  float pitch;       // degrees, down negative
  bool onSand;       // walk off the road first
};

class DroppedItemsTest : public ::testing::TestWithParam<Case> {
 protected:
  void Start() {
    ASSERT_TRUE(test::SetUpGameScene(engine.engine, dir.path()));
    auto* car = engine->FindFirstObjectOfType<CarEnterExit>();
    ASSERT_NE(car, nullptr);
    body = car->playerObject.get();
    ASSERT_NE(body, nullptr);
    walker = body->GetComponent<platform::FirstPersonWalker>();
    hands = body->GetComponent<PlayerRaycast>();
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(hands, nullptr);
    input = engine->Get<InputService>();
    ui = engine->Get<platform::Ui>();
    Run(1);
    for (auto* rabbit : engine->FindObjectsOfType<MonsterRabbit>(true))
      engine->Destroy(&rabbit->gameObject());
    Run(30);
  }
  void Run(int frames) { engine->RunFrames(frames, kDt); }

  // The ground's height under a point: the road or the sand, nothing else.
  std::optional<float> GroundAt(Vector3 p) {
    auto hit = engine->Get<platform::Physics>()->Raycast(
        {p.x, p.y + 50, p.z}, Vector3::down(), 200,
        Layers::Bit(Layers::Ground) | Layers::Bit(Layers::Road));
    if (!hit) return std::nullopt;
    return hit->point.y;
  }

  test::TempDir dir;
  test::TestEngine engine{3019};
  GameObject* body = nullptr;
  platform::FirstPersonWalker* walker = nullptr;
  PlayerRaycast* hands = nullptr;
  InputService* input = nullptr;
  platform::Ui* ui = nullptr;
};

TEST_P(DroppedItemsTest, LandsAndStaysOnTheGround) {
  const Case c = GetParam();
  Start();
  if (c.onSand) {
    // A few steps off the shoulder, onto the sand tile.
    input->AddLookDelta({90, 0});
    Run(1);
    input->SetAxis(platform::Axes::Vertical, 1);
    Run(150);
    input->SetAxis(platform::Axes::Vertical, 0);
    Run(10);
  }
  // The thing, put straight into the hand as a pick-up would.
  GameObject* thing = nullptr;
  const std::string which = c.item;
  if (which == "Shotgun") {
    auto* gun = engine->FindFirstObjectOfType<GunSystems>();
    ASSERT_NE(gun, nullptr);
    thing = &gun->gameObject();
  } else {
    auto kit = scenes::MakeItemKit();
    GameObject& o = engine->CreateObject("Held");
    if (which == "Water") scenes::BuildWaterItem(o, kit);
    if (which == "Bandage") scenes::BuildBandageItem(o, kit);
    if (which == "Canned Food") scenes::BuildCansItem(o, kit);
    if (which == "Fuel Canister") scenes::BuildFuelCanister(o, kit);
    if (which == "Oil Canister") scenes::BuildOilCanister(o, kit);
    thing = &o;
  }
  Vector3 ahead = body->transform().position() + body->transform().forward() * 1.2f;
  thing->transform().SetPosition(ahead + Vector3{0, 0.6f, 0});
  Run(2);
  input->AddLookDelta({0, c.pitch - walker->pitch()});
  Run(1);
  // Aim at it and pick it up through the use button.
  for (int i = 0; i < 60 && !hands->currentTakenObject; ++i) {
    const Vector3 eye = hands->raycastCamera->transform().position();
    const auto* col = thing->GetComponent<platform::Collider>();
    Vector3 d = col->bounds().center - eye;
    float yaw = std::atan2(d.x, d.z) * kRad2Deg -
                std::atan2(body->transform().forward().x, body->transform().forward().z) * kRad2Deg;
    while (yaw > 180) yaw -= 360;
    while (yaw < -180) yaw += 360;
    float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg - walker->pitch();
    input->AddLookDelta({yaw, pitch});
    Run(1);
    if (hands->useButton && hands->useButton->gameObject().activeInHierarchy())
      ui->Click(*hands->useButton);
    Run(1);
  }
  ASSERT_EQ(hands->currentTakenObject.get(), thing) << which;
  input->AddLookDelta({0, c.pitch - walker->pitch()});
  Run(3);
  ASSERT_TRUE(hands->DropButton->gameObject().activeInHierarchy());
  ASSERT_TRUE(ui->Click(*hands->DropButton));
  float lowest = 1e9f;
  for (int f = 0; f < 240; ++f) {
    Run(1);
    const Vector3 p = thing->GetComponent<platform::Collider>()->bounds().center;
    auto g = GroundAt(p);
    if (g) lowest = std::min(lowest, p.y - *g);
  }
  const Vector3 p = thing->GetComponent<platform::Collider>()->bounds().center;
  auto g = GroundAt(p);
  ASSERT_TRUE(g) << which << " flew off the world to " << p.x << "," << p.z;
  EXPECT_GT(p.y, *g) << which << " lies under the ground";
  EXPECT_GT(lowest, -0.02f) << which << " went under the ground on its way";
  EXPECT_LT(Vector3::Distance(p, body->transform().position()), 25.0f)
      << which << " flew " << Vector3::Distance(p, body->transform().position()) << " m";
}

std::string Name(const ::testing::TestParamInfo<Case>& i) {
  std::string n = i.param.item;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  n += i.param.pitch < -10 ? "_down" : i.param.pitch > 10 ? "_up" : "_ahead";
  if (i.param.onSand) n += "_sand";
  return n;
}

INSTANTIATE_TEST_SUITE_P(
    Everything, DroppedItemsTest,
    ::testing::Values(Case{"Water", -85, false}, Case{"Water", 0, false}, Case{"Water", -85, true},
                      Case{"Bandage", -85, false}, Case{"Bandage", 0, false},
                      Case{"Bandage", 30, false}, Case{"Bandage", -85, true},
                      Case{"Canned Food", -85, false}, Case{"Canned Food", -85, true},
                      Case{"Fuel Canister", -85, false}, Case{"Oil Canister", -85, false},
                      Case{"Shotgun", -85, false}, Case{"Shotgun", -85, true}),
    Name);

}  // namespace
}  // namespace mm
