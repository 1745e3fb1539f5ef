// The creature that prowls behind each gas station waits out of reach of its senses from the
// pumps and the shop's door, for every size a station is built at, so a player who walks up
// to fill a canister is not set upon at once; it is the back of the shop that it guards.
#include <gtest/gtest.h>

#include "combat/MonsterRabbit.h"
#include "core/Engine.h"
#include "platform/Physics.h"
#include "player/CanisterFuel.h"
#include "player/CanisterOil.h"
#include "player/DoorSound.h"
#include "scenes/Materials.h"
#include "scenes/WorldTemplates.h"
#include "support/TestSupport.h"
#include "world/GasStationSpawner.h"

namespace mm {
namespace {

TEST(StationCreatureTest, WaitsOutOfSenseFromThePumpsAndTheDoor) {
  test::TestEngine e;
  platform::InstallPhysics(e.engine);
  auto t = scenes::MakeWorldTemplates(scenes::MakeMaterials(nullptr));
  ASSERT_FALSE(t.gasStations.empty());
  const GasStationSpawner defaults;
  float x = 0;
  for (auto& station : t.gasStations)
    for (float scale : {defaults.minScale, 1.0f, defaults.maxScale}) {
      GameObject& o = e->Instantiate(*station, {x += 500, 0, 0}, Quaternion::Euler(0, 90, 0));
      o.transform().SetLocalScale({scale, scale, scale});
      auto rabbits = o.GetComponentsInChildren<MonsterRabbit>();
      ASSERT_EQ(rabbits.size(), 1u) << station->name;
      const Vector3 at = rabbits[0]->transform().position();
      const float reach = rabbits[0]->detectionRange + 1;
      int places = 0;
      auto check = [&](const Component& c, const char* what) {
        ++places;
        EXPECT_GT(Vector3::HorizontalDistance(c.transform().position(), at), reach)
            << station->name << " at scale " << scale << ": " << what;
      };
      for (auto* c : o.GetComponentsInChildren<CanisterFuel>()) check(*c, "fuel canister");
      for (auto* c : o.GetComponentsInChildren<CanisterOil>()) check(*c, "oil canister");
      for (auto* d : o.GetComponentsInChildren<DoorSound>()) check(*d, "shop door");
      EXPECT_GE(places, 3) << station->name;
    }
}

}  // namespace
}  // namespace mm
