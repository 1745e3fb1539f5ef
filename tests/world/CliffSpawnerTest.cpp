/*
 * Checks how cliffs are scattered on a ground tile by replaying the engine's random sequence. A
 * copy of the engine's generator, taken just before the spawn call, repeats the expected draws in
 * order, so position, scale, yaw and template can be compared with the children that appear under
 * the tile. The other tests probe the road and occupancy checks at chosen distances, and read the
 * log after activating a spawner with nothing assigned.
 */
#include "world/CliffSpawner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

// --- cliffs: the same loop with a template list and a random yaw ---

TemplateRef Marked(std::string mark) {
  return std::make_shared<Template>(Template{
      "Cliff", [mark](GameObject& root) { root.engine().CreateObject(mark, &root.transform()); }});
}

TEST(CliffSpawner, DrawsScaleYawAndTemplateForEveryAcceptedTry) {
  for (bool yaw : {true, false}) {
    SCOPED_TRACE(yaw ? "random yaw" : "no yaw");
    test::WorldEngine w(99, false);
    Engine& e = w.engine();
    GameObject& o = test::Inactive(e, "Cliff Spawner");
    CliffSpawner& s = o.AddComponent<CliffSpawner>();
    s.cliffPrefabs = {Marked("A"), Marked("B"), Marked("C")};
    s.randomRotation = yaw;
    // A near-zero radius keeps neighbouring cliffs from rejecting a try, so child i belongs to
    // draw group i.
    s.checkRadius = 0.01f;
    o.SetActive(true);
    GameObject& tile = test::Tile(e);
    Random replica = e.random();
    s.SpawnCliffsOnPlane(&tile);
    const int n = replica.Range(1, 4);
    const auto props = test::ChildrenNamed(tile, "Cliff_");
    ASSERT_EQ(static_cast<int>(props.size()), n);
    for (int i = 0; i < n; ++i) {
      const float x = replica.Range(-45.0f, 45.0f);
      const float z = replica.Range(-45.0f, 45.0f);
      const float k = replica.Range(0.8f, 1.5f);
      // With yaw off no angle is drawn at all, so the template draw directly follows the scale.
      const float angle = yaw ? replica.Range(0.0f, 360.0f) : 0.0f;
      const int t = replica.Range(0, 3);
      GameObject& p = *props[static_cast<std::size_t>(i)];
      EXPECT_EQ(p.name, "Cliff_" + std::to_string(i));
      EXPECT_EQ(p.transform().position(), Vector3(x, 0, z));
      EXPECT_EQ(p.transform().localScale(), Vector3(k, k, k));
      const Quaternion q = Quaternion::AngleAxis(angle, Vector3::up());
      // q and -q describe the same rotation, hence the absolute value of the dot product.
      EXPECT_NEAR(std::fabs(Quaternion::Dot(p.transform().rotation(), q)), 1.0f, 1e-5f);
      ASSERT_EQ(p.transform().childCount(), 1);
      EXPECT_EQ(p.transform().GetChild(0)->gameObject().name, std::string(1, "ABC"[t]));
    }
    // Equal next numbers prove that the spawner made no draw beyond those replayed.
    EXPECT_EQ(replica.NextU32(), e.random().NextU32());
  }
}

TEST(CliffSpawner, RoadTestsUseItsOwnDistancesAndCactusesBlockCliffs) {
  test::WorldEngine w(5, false);
  Engine& e = w.engine();
  GameObject& o = test::Inactive(e, "Cliff Spawner");
  CliffSpawner& s = o.AddComponent<CliffSpawner>();
  s.cliffPrefabs = {test::Bare("Cliff")};
  o.SetActive(true);
  s.roadGenerator = Ref<RoadGenerator>(test::Road(e, {{0, 0, 0}}));
  // Both limits are strict: exactly 30 m is off the road and exactly 50 m is far enough.
  EXPECT_FALSE(s.IsPositionOnRoad({30, 0, 0}));
  EXPECT_TRUE(s.IsPositionOnRoad({29.9f, 0, 0}));
  EXPECT_FALSE(s.IsTooCloseToRoad({50, 0, 0}));
  EXPECT_TRUE(s.IsTooCloseToRoad({49.9f, 0, 0}));
  test::Blocker(e, "Cactus_0", {10.5f, 0, 0});
  EXPECT_TRUE(s.IsPositionOccupied({0, 0, 0}));
  EXPECT_FALSE(s.IsPositionOccupied({0, 0, 20}));
}

TEST(CliffSpawner, ReportsAnEmptyListOrAMissingPlaneGenerator) {
  test::WorldEngine w(5, false);
  Engine& e = w.engine();
  GameObject& o = test::Inactive(e, "Cliff Spawner");
  o.AddComponent<CliffSpawner>();
  o.SetActive(true);
  EXPECT_EQ(w.t.logLines, std::vector<std::string>{
                              "CliffSpawner: cliffPrefabs или planeGenerator не установлены!"});
}

}  // namespace
}  // namespace mm
