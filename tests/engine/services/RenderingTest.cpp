/*
 * Runs the rendering service and the platform's rendering components inside a test engine and
 * checks the behaviour callers rely on. A fresh engine with the service installed is built for
 * each fixture test, so materials, quality level and debug rays do not leak from one test to the
 * next. Changes are made on the platform objects or the service and read back straight away; only
 * the debug ray test has to run frames, because rays expire with time. The primitive mesh checks
 * need no engine and work directly on vertex and index arrays.
 */
#include <gtest/gtest.h>

#include "engine/services/rendering/Primitives.h"
#include "engine/services/rendering/RenderingService.h"
#include "platform/Rendering.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Material;
using platform::MeshRenderer;

class RenderingTest : public ::testing::Test {
 protected:
  RenderingTest() : r(InstallRendering(t.engine)) {}
  // Must stay declared before r: members are initialised in declaration order, and
  // InstallRendering needs an engine that is already constructed.
  test::TestEngine t;
  RenderingService& r;
};

using test::ExpectNear;

TEST_F(RenderingTest, SharedMaterialKeywordIsSeenByEveryRenderer) {
  auto lamp = std::make_shared<Material>("Headlight");
  auto& left = t.engine.CreateObject("LampL").AddComponent<MeshRenderer>();
  auto& right = t.engine.CreateObject("LampR").AddComponent<MeshRenderer>();
  // Both renderers point at the one Material, so a change made through lamp, left or right shows
  // through the other two.
  left.material = right.material = lamp;
  // The clone is taken before the keyword is enabled, so it must still lack the keyword
  // afterwards.
  auto own = lamp->Clone();
  lamp->EnableKeyword(platform::kEmissionKeyword);
  EXPECT_TRUE(left.material->IsKeywordEnabled("_EMISSION"));
  EXPECT_TRUE(right.material->emissive());
  EXPECT_FALSE(own->IsKeywordEnabled("_EMISSION"));  // a copy changes alone
  // The version rises only on a real change: enabling a keyword that is already on leaves it equal
  // to v, while the disable below must push it past v.
  const auto v = lamp->version();
  lamp->EnableKeyword("_EMISSION");  // twice is once
  EXPECT_EQ(lamp->version(), v);
  right.material->DisableKeyword("_EMISSION");
  EXPECT_FALSE(left.material->emissive());
  EXPECT_GT(lamp->version(), v);
}

TEST_F(RenderingTest, RendererBoundsFollowMoveRotateAndScale) {
  GameObject& tile = t.engine.CreateObject("Chunk_0_0");
  auto& mr = tile.AddComponent<MeshRenderer>();
  EXPECT_EQ(mr.bounds(), Bounds(Vector3::zero(), Vector3::zero()));  // no mesh
  // A flat 50 by 50 plane centred on its own origin, which is why the expected height is 0
  // throughout.
  mr.mesh = primitives::MakePlane({50, 50}, 4);
  Bounds b = mr.bounds();
  ExpectNear(b.center, Vector3::zero());
  ExpectNear(b.size, {50, 0, 50});

  tile.transform().SetPosition({100, 2, -50});
  // World size is mesh size times scale per axis: 50 * 2 = 100 along x and 50 * 0.5 = 25 along z.
  tile.transform().SetLocalScale({2, 1, 0.5f});
  b = mr.bounds();
  ExpectNear(b.center, {100, 2, -50});
  ExpectNear(b.size, {100, 0, 25});

  // The scale goes back to one so that the next size shows the rotation alone: 50 * 1.414 is about
  // 70.7 on both x and z.
  tile.transform().SetLocalScale(Vector3::one());
  tile.transform().SetRotation(Quaternion::Euler(0, 45, 0));
  b = mr.bounds();  // a square turned 45 degrees spans its diagonal
  ExpectNear(b.size, {50 * std::sqrt(2.0f), 0, 50 * std::sqrt(2.0f)}, 1e-2f);

  // A child renderer includes the parent's pose.
  GameObject& prop = t.engine.CreateObject("Box", &tile.transform());
  auto& box = prop.AddComponent<MeshRenderer>();
  box.mesh = primitives::MakeBox({1, 2, 1});
  // The parent's 45 degree turn is undone first, otherwise the child's 1 by 1 footprint would
  // widen to about 1.41. With the parent at (100, 2, -50), the local offset of 1 in y puts the box
  // centre at y = 3.
  tile.transform().SetRotation(Quaternion::identity());
  prop.transform().SetLocalPosition({0, 1, 0});
  b = box.bounds();
  ExpectNear(b.center, {100, 3, -50});
  ExpectNear(b.size, {1, 2, 1});
}

// The lookup key is the registered path, not the material's own name. A path that is not
// registered gives null, a second registration replaces the first, and registering null removes
// the entry.
TEST_F(RenderingTest, MaterialRegistryLoadsByPath) {
  auto road = std::make_shared<Material>("road material");
  road->texture = "asphalt";
  r.Materials().Register("Materials/roads/road material", road);
  EXPECT_EQ(r.Materials().Load("Materials/roads/road material"), road);
  EXPECT_EQ(r.Materials().Load("Materials/roads/Road Material"), nullptr);  // exact path
  EXPECT_EQ(r.Materials().Load(""), nullptr);
  auto other = std::make_shared<Material>("other");
  r.Materials().Register("Materials/roads/road material", other);
  EXPECT_EQ(r.Materials().Load("Materials/roads/road material"), other);
  r.Materials().Register("Materials/roads/road material", nullptr);
  EXPECT_FALSE(r.Materials().Has("Materials/roads/road material"));
}

TEST_F(RenderingTest, ProfileSwapAndEffectFlags) {
  auto game = std::make_shared<platform::Profile>("Game");
  game->Add("Vignette").SetFloat("intensity", 0.3f);
  game->Add("ColorGrading");
  game->Add("Bloom");
  auto loading = std::make_shared<platform::Profile>("Loading");
  loading->Add("Vignette").SetFloat("intensity", 0.6f);

  auto& volume = t.engine.CreateObject("PostProcess").AddComponent<platform::Volume>();
  volume.profile = game;
  // Toggles the effects through the profile while the volume uses it; the flags live on the
  // profile's effects, so they stay with it when the volume moves to another one.
  game->SetAllActive(false);
  for (auto& fx : game->effects) EXPECT_FALSE(fx->active);
  game->SetAllActive(true);
  for (auto& fx : game->effects) EXPECT_TRUE(fx->active);

  volume.profile = loading;
  EXPECT_FLOAT_EQ(volume.profile->Get("Vignette")->GetFloat("intensity"), 0.6f);
  // Looking up an effect the profile does not hold gives null, so callers must check before using
  // the result.
  EXPECT_EQ(volume.profile->Get("Bloom"), nullptr);
  EXPECT_TRUE(game->Get("Bloom")->active);  // the swapped-out profile is untouched
  // A parameter that was never set returns the caller's fallback, here 7.
  EXPECT_FLOAT_EQ(game->Get("ColorGrading")->GetFloat("missing", 7), 7);
}

TEST_F(RenderingTest, QualityLevelIsClampedAndDescribed) {
  EXPECT_EQ(r.qualityLevel(), 1);
  r.SetQualityLevel(2);
  EXPECT_EQ(r.qualityLevel(), 2);
  EXPECT_EQ(r.quality().name, "High");
  // Levels run from 0 to 2. A request outside that range takes the nearest end, so 7 gives 2 and
  // -1 gives 0.
  r.SetQualityLevel(7);
  EXPECT_EQ(r.qualityLevel(), 2);
  r.SetQualityLevel(-1);
  EXPECT_EQ(r.qualityLevel(), 0);
  EXPECT_FALSE(r.quality().shadows);
  EXPECT_LT(r.qualityAt(0).drawDistance, r.qualityAt(2).drawDistance);
}

TEST_F(RenderingTest, DebugRaysLastOneFrameOrTheirDuration) {
  r.DrawRay({0, 1, 0}, {0, 0, 5}, Color::red());
  // With 0.25 s to live, this ray survives the first 0.1 s frame that removes the ray drawn
  // without a duration. Two more frames bring the total to 0.3 s and end it.
  r.DrawRay({0, 1, 0}, {0, 0, 2}, Color::green(), 0.25f);
  ASSERT_EQ(r.debugRays().size(), 2u);
  EXPECT_EQ(r.debugRays()[0].color, Color::red());
  t.engine.Tick(0.1f);
  ASSERT_EQ(r.debugRays().size(), 1u);
  EXPECT_EQ(r.debugRays()[0].color, Color::green());
  // Time scale 0 stops game time, so the ray can only expire below if its age is counted in
  // unscaled time.
  t.engine.SetTimeScale(0);  // real time: pause does not keep them
  t.engine.RunFrames(2, 0.1f);
  EXPECT_TRUE(r.debugRays().empty());
  // DrawLine takes two end points but is stored as a ray, so the direction is end minus start: (1,
  // 0, 3) - (1, 0, 0) = (0, 0, 3).
  r.DrawLine({1, 0, 0}, {1, 0, 3});
  EXPECT_EQ(r.debugRays()[0].direction, Vector3(0, 0, 3));
}

TEST_F(RenderingTest, RenderSettingsAndCameraTarget) {
  r.renderSettings().fogColor = Color(0.1f, 0.2f, 0.3f, 1);
  // Reads through the platform interface what was written through the service, which proves that
  // both share one settings object.
  EXPECT_EQ(t.engine.Get<platform::Rendering>()->renderSettings().fogColor,
            Color(0.1f, 0.2f, 0.3f, 1));
  auto& cam = t.engine.CreateObject("ReverseCamera").AddComponent<platform::Camera>();
  EXPECT_EQ(cam.targetTexture, nullptr);  // the screen
  cam.targetTexture = std::make_shared<platform::RenderTexture>();
  cam.gameObject().transform().SetPosition({0, 0, 10});
  // A point ahead of the camera lies at negative view-space z.
  Vector3 p = cam.worldToCameraMatrix().MultiplyPoint({0, 0, 15});
  // The camera stands at z = 10 and looks along +z, so the point at z = 15 is 5 units ahead and
  // comes out as -5.
  ExpectNear(p, {0, 0, -5});
}

// Every primitive closes outward: faces wound clockwise from outside point away from the
// centre, and the normals agree.
TEST(PrimitivesTest, FacesPointOutward) {
  std::vector<std::pair<const char*, MeshRef>> meshes = {
      {"box", primitives::MakeBox({1, 2, 3})},
      {"cylinder", primitives::MakeCylinder(0.5f, 2, 12)},
      {"cone", primitives::MakeCone(0.5f, 1, 12)},
      {"sphere", primitives::MakeSphere(1, 12, 8)},
      {"capsule", primitives::MakeCapsule(0.5f, 3, 12, 8)}};
  for (auto& [name, m] : meshes) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    ASSERT_EQ(m->normals.size(), m->vertices.size());
    for (size_t i = 0; i < m->indices.size(); i += 3) {
      Vector3 a = m->vertices[m->indices[i]], b = m->vertices[m->indices[i + 1]],
              c = m->vertices[m->indices[i + 2]];
      // The cross product of two edges gives the face normal implied by the index order. Its dot
      // product with the face's centroid is positive when the face looks away from the origin,
      // which works because these solids are convex around it.
      Vector3 n = Vector3::Cross(b - a, c - a);
      // A triangle with almost no area has no usable direction, so it is left out of the check.
      if (n.sqrMagnitude() < 1e-12f) continue;  // pole slivers
      EXPECT_GT(Vector3::Dot(n, (a + b + c) * (1.0f / 3)), 0) << "face " << i / 3;
    }
  }
  // Three segments per side give 4 * 4 = 16 vertices and 3 * 3 * 2 = 18 triangles, which is 54
  // indices.
  auto plane = primitives::MakePlane({4, 2}, 3);
  EXPECT_EQ(plane->vertices.size(), 16u);
  EXPECT_EQ(plane->indices.size(), 54u);
  Vector3 a = plane->vertices[plane->indices[0]], b = plane->vertices[plane->indices[1]],
          c = plane->vertices[plane->indices[2]];
  // A flat plane passes through the origin, so the outward test above cannot judge it; the sign of
  // the normal's y is checked instead.
  EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0);  // faces up
  EXPECT_EQ(plane->bounds.size, Vector3(4, 0, 2));
  auto capsule = primitives::MakeCapsule(0.5f, 3);
  // The 3 passed to MakeCapsule is the full height with both round caps included, not just the
  // straight middle part.
  EXPECT_NEAR(capsule->bounds.size.y, 3, 1e-4);
}

}  // namespace
}  // namespace mm
