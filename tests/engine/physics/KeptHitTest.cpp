// A ray hit kept across frames must never name a collider that is gone or going: the actions
// that read a kept hit at tap time would otherwise reach freed memory.
#include "PhysicsFixture.h"

namespace mm::physicstest {
namespace {

using KeptHitTest = PhysicsTest;

std::optional<RaycastHit> Forward(Physics& p) {
  return p.Raycast({0, 0, 0}, Vector3::forward(), 100);
}

TEST_F(KeptHitTest, HitOnALiveObjectStaysValidAcrossFrames) {
  BoxCollider& box = Box("crate", {0, 0, 5}, {2, 2, 2});
  box.gameObject().AddComponent<Rigidbody>().SetKinematic(true);
  auto hit = Forward(physics);
  ASSERT_TRUE(hit);
  Steps(3);
  EXPECT_EQ(hit->collider, &box);
  EXPECT_TRUE(hit->hasCollider());
  EXPECT_EQ(hit->rigidbody(), box.gameObject().GetComponent<Rigidbody>());
  EXPECT_EQ(hit->gameObject().name, "crate");
}

// Each way the collider can go: marked now (read in the same frame) and removed at the end
// of the frame (read later).
TEST_F(KeptHitTest, HitReadsEmptyOnceWhatItHitIsMarkedOrDestroyed) {
  struct Case {
    const char* what;
    void (*kill)(Engine&, BoxCollider&, GameObject& parent);
  };
  const Case cases[] = {
      {"object destroyed",
       [](Engine& e, BoxCollider& c, GameObject&) { e.Destroy(&c.gameObject()); }},
      {"parent destroyed", [](Engine& e, BoxCollider&, GameObject& p) { e.Destroy(&p); }},
      {"collider destroyed", [](Engine& e, BoxCollider& c, GameObject&) { e.Destroy(&c); }},
      {"object destroyed at once",
       [](Engine& e, BoxCollider& c, GameObject&) { e.DestroyImmediate(&c.gameObject()); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject& parent = e().CreateObject("shelf");
    Ref<GameObject> keep(parent);
    BoxCollider& box = Box("water", {0, 0, 5}, {2, 2, 2}, Layers::Items, &parent.transform());
    box.gameObject().AddComponent<Rigidbody>().SetKinematic(true);
    auto hit = Forward(physics);
    ASSERT_TRUE(hit);
    ASSERT_EQ(hit->collider, &box);
    k.kill(e(), box, parent);
    // Same frame: already empty, before the object is really gone.
    EXPECT_EQ(hit->collider, nullptr);
    EXPECT_FALSE(hit->hasCollider());
    EXPECT_EQ(hit->rigidbody(), nullptr);
    Steps(1);
    // After the end of the frame the memory is freed: the hit still reads as empty.
    EXPECT_EQ(hit->collider.get(), nullptr);
    EXPECT_FALSE(hit->collider);
    if (keep) e().DestroyImmediate(keep.get());
  }
}

TEST_F(KeptHitTest, RayAndOverlapSkipCollidersMarkedForDestruction) {
  BoxCollider& front = Box("front", {0, 0, 5}, {2, 2, 2});
  GameObject& tile = e().CreateObject("tile");
  BoxCollider& onTile = Box("onTile", {0, 0, 10}, {2, 2, 2}, Layers::Default, &tile.transform());
  Box("back", {0, 0, 15}, {2, 2, 2});

  auto name = [&] {
    auto h = Forward(physics);
    return h ? h->gameObject().name : std::string("none");
  };
  auto overlapping = [&](Vector3 at) {
    std::vector<std::string> out;
    for (Collider* c : physics.OverlapSphere(at, 1.5f)) out.push_back(c->gameObject().name);
    return out;
  };
  EXPECT_EQ(name(), "front");
  e().Destroy(&front.gameObject());
  EXPECT_EQ(name(), "onTile");  // the marked object is passed through in the same frame
  EXPECT_TRUE(overlapping({0, 0, 5}).empty());
  e().Destroy(&tile);  // a child goes with its marked parent
  EXPECT_EQ(name(), "back");
  EXPECT_TRUE(overlapping({0, 0, 10}).empty());
  (void)onTile;
  Steps(1);
  EXPECT_EQ(name(), "back");
  EXPECT_EQ(overlapping({0, 0, 15}), std::vector<std::string>{"back"});
}

TEST_F(KeptHitTest, DestroyingOnlyTheColliderLeavesTheObjectFoundByOthers) {
  GameObject& crate = e().CreateObject("crate");
  crate.transform().SetPosition({0, 0, 5});
  auto& first = crate.AddComponent<BoxCollider>(Vector3::zero(), Vector3{2, 2, 2});
  auto& second = crate.AddComponent<BoxCollider>(Vector3::zero(), Vector3{1, 1, 4});
  auto hit = Forward(physics);
  ASSERT_TRUE(hit);
  Collider* was = hit->collider;
  e().Destroy(was);
  EXPECT_FALSE(hit->collider);
  auto again = Forward(physics);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->collider, was == &first ? static_cast<Collider*>(&second) : &first);
}

}  // namespace
}  // namespace mm::physicstest
