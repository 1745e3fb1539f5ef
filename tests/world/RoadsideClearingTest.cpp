// The strip along every newly laid segment is cleared of props, not only the circles round
// its markers; stations go only when they reach onto the asphalt.
#include "world/RoadsideClearing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

GameObject& Box(Engine& e, std::string name, Vector3 at, Vector3 size,
                Transform* parent = nullptr) {
  GameObject& o = e.CreateObject(std::move(name), parent);
  o.transform().SetPosition(at);
  o.AddComponent<platform::BoxCollider>(Vector3::zero(), size);
  return o;
}

// A straight road along x = -50: markers at z = -50, 0, 50 when it is laid, then 100 to 200
// ahead and -100 to -200 behind in the first frame.
struct StraightRoad {
  test::WorldEngine w{5};
  RoadGenerator* road = nullptr;
  void Lay() {
    GameObject& player = w.engine().CreateObject("Player");
    player.transform().SetPosition({0, 1, 0});
    GameObject& o = test::Inactive(w.engine(), "Road Generator");
    road = &o.AddComponent<RoadGenerator>();
    road->player = Ref<GameObject>(player);
    road->roadStraightChance = 1;
    o.SetActive(true);
    w.engine().Tick(1.0f / 60);
    w.engine().Tick(1.0f / 60);
  }
};

TEST(RoadsideClearing, ACliffBetweenTwoMarkersIsClearedWhenTheRoadPassesIt) {
  StraightRoad r;
  Engine& e = r.w.engine();
  struct Case {
    const char* name;
    Vector3 at;
    Vector3 size;
    bool cleared;
  };
  const std::vector<Case> cases = {
      // 8 m wide, its near side 21 m from the markers at z = 50 and 100: only the segment
      // between them reaches it.
      {"Cliff_4", {-44, 0, 75}, {8, 6, 8}, true},
      // Mid-segment on a stretch laid in the first frame, ahead and behind.
      {"Cactus_7", {-50, 0, 125}, {0.8f, 4, 0.8f}, true},
      {"Cactus_9", {-47, 0, -175}, {0.8f, 4, 0.8f}, true},
      // On the verge, 3 m beside the asphalt.
      {"Cliff_1", {-57, 0, 25}, {1, 3, 1}, true},
      // Well off the road (14 m from its middle line): kept.
      {"Cactus_8", {-64, 0, 75}, {1, 4, 1}, false},
      // On the asphalt but not a prop by name: kept, as around the markers.
      {"Rock", {-50, 0, 25}, {1, 1, 1}, false},
  };
  std::vector<Ref<GameObject>> objects;
  for (const Case& c : cases) objects.emplace_back(Box(e, c.name, c.at, c.size));
  r.Lay();
  ASSERT_GE(r.road->roadMarkers.size(), 9u);
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(!objects[i], cases[i].cleared) << cases[i].name;
}

TEST(RoadsideClearing, AStationGoesOnlyWhenItReachesTheAsphalt) {
  StraightRoad r;
  Engine& e = r.w.engine();
  // A pump 2 m from the road's middle line, on the station's child object.
  GameObject& onRoad = e.CreateObject("GasStation");
  onRoad.transform().SetPosition({-45, 0, -25});
  Box(e, "Pump", {-48, 0, -25}, {0.8f, 1.7f, 0.6f}, &onRoad.transform());
  // A station beside the road as the placement sets it: its forecourt 3 m clear of the asphalt.
  GameObject& beside = e.CreateObject("GasStation");
  beside.transform().SetPosition({-35, 0, 125});
  Box(e, "Forecourt", {-35, 0, 125}, {12, 0.6f, 17}, &beside.transform());
  Ref<GameObject> a(onRoad), b(beside);
  r.Lay();
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
}

TEST(RoadsideClearing, TheStripCoversTheRoadAndItsVerges) {
  EXPECT_FLOAT_EQ(roadside::PropStripHalfWidth(8), 8);
  // Nothing happens without a physics world or with a nonsense width.
  test::TestEngine bare(1);
  roadside::ClearAlongSegment(bare.engine, {0, 0, 0}, {0, 0, 50}, 8);
  test::WorldEngine w(1);
  GameObject& c = w.engine().CreateObject("Cactus_0");
  c.AddComponent<platform::SphereCollider>(Vector3::zero(), 1);
  Ref<GameObject> cactus(c);
  roadside::ClearAlongSegment(w.engine(), {0, 0, -10}, {0, 0, 10}, -1);
  w.engine().Tick(1.0f / 60);
  EXPECT_TRUE(cactus);
  roadside::ClearAlongSegment(w.engine(), {0, 0, -10}, {0, 0, 10}, 8);
  w.engine().Tick(1.0f / 60);
  EXPECT_FALSE(cactus);
}

}  // namespace
}  // namespace mm
