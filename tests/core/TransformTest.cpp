/*
 * Checks how poses combine through the hierarchy, how reparenting treats them, and how templates
 * turn into live objects. Positions are worked out by applying scale, then rotation, then the
 * parent's position. Template tests run a build function on a detached root, then check the pose,
 * scene and creation count of the result. The last test covers weak references once their target
 * is gone.
 */
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using test::ExpectNear;

struct Marker : Component {
  int created = 0;
  // Engine hook: counts creation, so templates prove they create once, after building.
  void OnCreate() override { ++created; }
};

class TransformTest : public ::testing::Test {
 protected:
  test::TestEngine t;
  Engine& e() { return t.engine; }
};

TEST_F(TransformTest, WorldPoseComposesParentRotationScaleAndPosition) {
  GameObject& p = e().CreateObject("p");
  p.transform().SetLocalPosition({10, 0, 0});
  p.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  p.transform().SetLocalScale({2, 2, 2});
  GameObject& c = e().CreateObject("c", &p.transform());
  // Scaled by 2 this is (0, 0, 2), turned by 90 degrees of yaw it is (2, 0, 0), and the parent's
  // 10 makes 12.
  c.transform().SetLocalPosition({0, 0, 1});
  ExpectNear(c.transform().position(), {12, 0, 0});
  ExpectNear(c.transform().forward(), {1, 0, 0});
  ExpectNear(c.transform().lossyScale(), {2, 2, 2});
  // The way back: the offset from the parent is (0, 0, -4), undoing the yaw gives (4, 0, 0), and
  // dividing by the scale of 2 gives (2, 0, 0).
  c.transform().SetPosition({10, 0, -4});
  ExpectNear(c.transform().localPosition(), {2, 0, 0});
}

TEST_F(TransformTest, ReparentKeepingWorldPoseAdjustsLocalScale) {
  GameObject& hand = e().CreateObject("hand");
  hand.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  hand.transform().SetPosition({1, 1, 1});
  GameObject& item = e().CreateObject("item");
  item.transform().SetPosition({3, 1, 1});
  item.transform().SetLocalScale({1, 2, 1});
  // True keeps the world pose, so the local scale is divided by the hand's 0.5: (1, 2, 1) becomes
  // (2, 4, 2).
  item.transform().SetParent(&hand.transform(), true);
  ExpectNear(item.transform().position(), {3, 1, 1});
  ExpectNear(item.transform().lossyScale(), {1, 2, 1});
  ExpectNear(item.transform().localScale(), {2, 4, 2});
  // And back to the scene root, keeping the world size.
  item.transform().SetParent(nullptr, true);
  ExpectNear(item.transform().localScale(), {1, 2, 1});
  EXPECT_EQ(item.scene(), hand.scene());
  // An object without a parent must be listed among its scene's roots again, or a walk from the
  // roots would miss it.
  auto& roots = e().scenes().activeScene().rootObjects();
  EXPECT_NE(std::find(roots.begin(), roots.end(), &item), roots.end());
}

TEST_F(TransformTest, ReparentWithoutKeepingKeepsLocalPose) {
  GameObject& a = e().CreateObject("a");
  a.transform().SetPosition({5, 0, 0});
  GameObject& b = e().CreateObject("b");
  b.transform().SetLocalPosition({1, 0, 0});
  // False keeps the local position of 1, so the world position shifts to 5 + 1 = 6.
  b.transform().SetParent(&a.transform(), false);
  ExpectNear(b.transform().position(), {6, 0, 0});
}

// Accepting this would close a loop in the hierarchy, and a walk up the parents would never end.
// The call leaves a as a root.
TEST_F(TransformTest, ParentingUnderOwnChildIsRefused) {
  GameObject& a = e().CreateObject("a");
  GameObject& b = e().CreateObject("b", &a.transform());
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST_F(TransformTest, TemplateTreeIsCreatedOnceAtTheWorldPoseAndKeepsItsScale) {
  // The build function runs once per Instantiate, so a and b each get a tree of their own.
  Template tree{"Tree", [](GameObject& root) {
                  root.transform().SetLocalScale({2, 2, 2});
                  root.AddComponent<Marker>();
                  // Parented to the root being built, so the branch stays outside the scene along
                  // with it.
                  GameObject& branch = root.engine().CreateObject("Branch", &root.transform());
                  branch.transform().SetLocalPosition({0, 1, 0});
                  branch.AddComponent<Marker>();
                  // Nothing in a template being built lies in a scene or is created yet.
                  EXPECT_EQ(root.scene(), nullptr);
                  // Creation hooks wait until the whole tree stands, so OnCreate can count on its
                  // siblings and children being there.
                  EXPECT_EQ(root.GetComponent<Marker>()->created, 0);
                }};
  GameObject& tile = e().CreateObject("tile");
  tile.transform().SetPosition({100, 0, 0});
  GameObject& a =
      e().Instantiate(tree, {110, 0, 5}, Quaternion::Euler(0, 90, 0), &tile.transform());
  GameObject& b = e().Instantiate(tree, {0, 0, 0}, Quaternion::identity());
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a.name, "Tree");
  EXPECT_EQ(a.transform().parent(), &tile.transform());
  ExpectNear(a.transform().position(), {110, 0, 5});
  ExpectNear(a.transform().localScale(), {2, 2, 2});
  ExpectNear(a.transform().GetChild(0)->position(), {110, 2, 5});
  for (auto* m : a.GetComponentsInChildren<Marker>()) EXPECT_EQ(m->created, 1);
  EXPECT_EQ(a.scene(), tile.scene());
}

TEST_F(TransformTest, TemplateMayHoldAnotherTemplate) {
  // Shared ownership lets the station's build function keep the inner template alive for as long
  // as it may run.
  auto can =
      std::make_shared<Template>(Template{"Can", [](GameObject& r) { r.AddComponent<Marker>(); }});
  Template station{
      "Station", [can](GameObject& root) {
        // The inner pose acts as an offset from the station: 3 here plus the station's 10 gives
        // 13.
        root.engine().Instantiate(*can, {3, 0, 0}, Quaternion::identity(), &root.transform());
      }};
  GameObject& s = e().Instantiate(station, {10, 0, 0}, Quaternion::identity());
  ASSERT_EQ(s.transform().childCount(), 1);
  GameObject& c = s.transform().GetChild(0)->gameObject();
  // Nesting must not create twice, once for the inner template and again for the outer.
  EXPECT_EQ(c.GetComponent<Marker>()->created, 1);
  ExpectNear(c.transform().position(), {13, 0, 0});
}

TEST_F(TransformTest, WeakReferencesReadMissingAfterDestruction) {
  GameObject& o = e().CreateObject("o");
  auto& m = o.AddComponent<Marker>();
  Ref<GameObject> ro(o);
  Ref<Marker> rm(m);
  // Converting to a base type must keep tracking the same component, so this reference has to go
  // missing with the others.
  Ref<Component> rc(rm);
  Ref<Transform> rt(o.transform());
  e().Destroy(&o);
  // Destruction comes at the end of the frame, so a tick of zero length is enough.
  e().Tick(0);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rm);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rt);
  EXPECT_TRUE(rm == nullptr);
  EXPECT_EQ(rm.get(), nullptr);
}

}  // namespace
}  // namespace mm
