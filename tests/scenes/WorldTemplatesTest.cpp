// The world's templates and models: tiles that meet without seams and keep below the road,
// props with their colliders where the road's clearing looks, stations clear of the road.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Engine.h"
#include "engine/services/rendering/RenderingService.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "scenes/Models.h"
#include "scenes/WorldTemplates.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using scenes::kCellSize;
using scenes::kDuneDepth;

constexpr int kCells = 50;

struct Vertex {
  Vector3 p;
  Color c;
};

// The vertex of a tile mesh nearest to a local point on the x-z plane.
Vertex At(const Mesh& m, float x, float z) {
  size_t best = 0;
  float bestD = 1e9f;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    float d = std::fabs(m.vertices[i].x - x) + std::fabs(m.vertices[i].z - z);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return {m.vertices[best], m.colors[best]};
}

bool Near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f &&
         std::fabs(a.b - b.b) < 1e-4f;
}

TEST(SandTileTest, SpansOneCellCentredAndNeverRisesAboveTheRoad) {
  for (std::uint32_t v = 0; v < 4; ++v) {
    MeshRef m = models::MakeSandTile(kCellSize, kCells, kDuneDepth, v);
    EXPECT_FLOAT_EQ(m->bounds.size.x, kCellSize);
    EXPECT_FLOAT_EQ(m->bounds.size.z, kCellSize);
    EXPECT_NEAR(m->bounds.center.x, 0, 1e-4f);
    EXPECT_NEAR(m->bounds.center.z, 0, 1e-4f);
    EXPECT_LE(m->bounds.max().y, 0.0f);
    EXPECT_GE(m->bounds.min().y, -kDuneDepth - 1e-4f);
    // There are dunes: the surface is not flat inside.
    EXPECT_LT(m->bounds.min().y, -kDuneDepth * 0.3f);
    ASSERT_EQ(m->colors.size(), m->vertices.size());
    for (const Vector3& n : m->normals) EXPECT_GT(n.y, 0.5f);  // faces up
  }
}

TEST(SandTileTest, NeighbouringVariantsMeetWithoutASeam) {
  // Tile a's east edge lies on tile b's west edge, and a's north edge on b's south edge:
  // heights and colours must agree along them, whichever variants meet.
  const float h = kCellSize * 0.5f;
  for (std::uint32_t a = 0; a < 4; ++a)
    for (std::uint32_t b = 0; b < 4; ++b) {
      MeshRef ma = models::MakeSandTile(kCellSize, kCells, kDuneDepth, a);
      MeshRef mb = models::MakeSandTile(kCellSize, kCells, kDuneDepth, b);
      for (int i = 0; i <= kCells; i += 5) {
        float t = -h + kCellSize * i / kCells;
        Vertex ea = At(*ma, h, t), wb = At(*mb, -h, t);
        EXPECT_FLOAT_EQ(ea.p.y, 0.0f);
        EXPECT_FLOAT_EQ(wb.p.y, 0.0f);
        EXPECT_TRUE(Near(ea.c, wb.c)) << a << "/" << b << " at z " << t;
        Vertex na = At(*ma, t, h), sb = At(*mb, t, -h);
        EXPECT_TRUE(Near(na.c, sb.c)) << a << "/" << b << " at x " << t;
      }
    }
}

class TemplatesTest : public ::testing::Test {
 protected:
  TemplatesTest() {
    InstallRendering(engine.engine);
    materials = scenes::MakeMaterials(engine->Get<platform::Rendering>());
    templates = scenes::MakeWorldTemplates(materials);
  }
  // Bounds of every collider of a freshly made copy, at the origin, unscaled.
  Bounds ColliderBounds(const Template& t, bool* allNamed = nullptr) {
    GameObject& o = engine->Instantiate(t, Vector3::zero(), Quaternion::identity());
    Bounds b;
    bool first = true;
    for (auto* c : o.GetComponentsInChildren<platform::Collider>(true)) {
      if (first)
        b = c->bounds();
      else
        b.Encapsulate(c->bounds());
      first = false;
      if (allNamed) {
        const std::string& n = c->gameObject().name;
        *allNamed = *allNamed && n.find("Plane") == std::string::npos &&
                    n.find("Chunk") == std::string::npos && n.find("Road") == std::string::npos &&
                    n.find("Cactus") == std::string::npos && n.find("Cliff") == std::string::npos;
      }
    }
    return b;
  }
  test::TestEngine engine;
  scenes::GameMaterials materials;
  scenes::WorldTemplates templates;
};

TEST_F(TemplatesTest, TheRoadMaterialIsARegisteredResource) {
  EXPECT_EQ(engine->Get<platform::Rendering>()->Materials().Load(scenes::kRoadMaterialPath),
            materials.road);
}

TEST_F(TemplatesTest, GroundTilesCarryRendererAndColliderOnTheirRoot) {
  ASSERT_GE(templates.groundTiles.size(), 2u);
  for (auto& t : templates.groundTiles) {
    GameObject& o = engine->Instantiate(*t, Vector3::zero(), Quaternion::identity());
    auto* r = o.GetComponent<platform::MeshRenderer>();
    ASSERT_NE(r, nullptr) << t->name;
    EXPECT_FLOAT_EQ(r->bounds().size.x, kCellSize);
    EXPECT_FLOAT_EQ(r->bounds().size.z, kCellSize);
    EXPECT_NE(o.GetComponent<platform::MeshCollider>(), nullptr);
    EXPECT_EQ(o.layer, Layers::Ground);
  }
  // Copies share one mesh rather than each building its own.
  GameObject& a = engine->Instantiate(*templates.groundTiles[0], {}, {});
  GameObject& b = engine->Instantiate(*templates.groundTiles[0], {}, {});
  EXPECT_EQ(a.GetComponent<platform::MeshRenderer>()->mesh,
            b.GetComponent<platform::MeshRenderer>()->mesh);
}

TEST_F(TemplatesTest, FarGroundAndCactusesAreDrawnLighterFromTheSameSurface) {
  for (auto& t : templates.groundTiles) {
    GameObject& o = engine->Instantiate(*t, Vector3::zero(), Quaternion::identity());
    auto* r = o.GetComponent<platform::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->lods.size(), 2u) << t->name;
    size_t triangles = r->mesh->indices.size();
    float distance = 0;
    for (const auto& lod : r->lods) {
      ASSERT_NE(lod.mesh, nullptr);
      EXPECT_LT(lod.mesh->indices.size(), triangles / 3) << t->name;
      EXPECT_GT(lod.distance, distance);
      triangles = lod.mesh->indices.size();
      distance = lod.distance;
      // Every corner of the coarse grid is a corner of the fine one, colour and all, so the
      // coarse surface lies on the fine one and its flat edges meet the neighbours.
      for (size_t i = 0; i < lod.mesh->vertices.size(); ++i) {
        const Vector3& p = lod.mesh->vertices[i];
        Vertex fine = At(*r->mesh, p.x, p.z);
        ASSERT_NEAR(fine.p.x, p.x, 1e-3f);
        ASSERT_NEAR(fine.p.z, p.z, 1e-3f);
        EXPECT_NEAR(fine.p.y, p.y, 1e-5f);
        EXPECT_TRUE(Near(fine.c, lod.mesh->colors[i]));
      }
    }
    // What the world collides with is the fine surface.
    EXPECT_EQ(o.GetComponent<platform::MeshCollider>()->mesh(), r->mesh);
  }
  GameObject& cactus = engine->Instantiate(*templates.cactus, {}, {});
  auto* r = cactus.GetComponent<platform::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->lods.size(), 1u);
  const Mesh& far = *r->lods[0].mesh;
  EXPECT_LT(far.indices.size(), r->mesh->indices.size() / 2);
  // Same shape from afar: its box within a few centimetres of the full one.
  EXPECT_NEAR(far.bounds.size.y, r->mesh->bounds.size.y, 0.05f);
  EXPECT_NEAR(far.bounds.size.x, r->mesh->bounds.size.x, 0.08f);
  EXPECT_NEAR(far.bounds.center.y, r->mesh->bounds.center.y, 0.05f);
}

TEST_F(TemplatesTest, PropsCarryTheirCollidersOnTheRootTheScattererNames) {
  std::vector<TemplateRef> props = templates.cliffs;
  props.push_back(templates.cactus);
  for (auto& t : props) {
    GameObject& o = engine->Instantiate(*t, Vector3::zero(), Quaternion::identity());
    EXPECT_FALSE(o.GetComponents<platform::Collider>().empty()) << t->name;
    for (auto* c : o.GetComponentsInChildren<platform::Collider>(true))
      EXPECT_EQ(&c->gameObject(), &o) << t->name;
    // Buried a little: the base sits below the sand's lowest hollow.
    EXPECT_LT(o.GetComponent<platform::MeshRenderer>()->bounds().min().y, -kDuneDepth) << t->name;
  }
}

TEST_F(TemplatesTest, GasStationsStayClearOfTheRoadAndBlockOtherStations) {
  ASSERT_EQ(templates.gasStations.size(), 2u);
  // A station stands 15 m from the road's centre line facing it, scaled up to 1.2: its
  // near side must stay off the 8 m asphalt and its 1 m verge.
  const float reach = (15.0f - 4.0f - 1.0f) / 1.2f;
  for (auto& t : templates.gasStations) {
    bool named = true;
    Bounds b = ColliderBounds(*t, &named);
    EXPECT_LT(b.max().z, reach) << t->name;
    EXPECT_TRUE(named) << t->name << ": a collider the free-spot test would ignore";
    GameObject& o = engine->Instantiate(*t, Vector3::zero(), Quaternion::identity());
    for (auto* r : o.GetComponentsInChildren<platform::MeshRenderer>(true))
      EXPECT_LT(r->bounds().max().z, reach) << t->name << " " << r->gameObject().name;
  }
}

TEST(ModelsTest, CarBodyAndWheel) {
  MeshRef body = models::MakeCarBody({0.6f, 0.1f, 0.1f, 1});
  EXPECT_NEAR(body->bounds.size.z, 4.3f + 0.2f, 0.15f);  // bumpers stand out a little
  EXPECT_LT(body->bounds.size.x, 2.1f);
  MeshRef wheel = models::MakeWheel(0.34f, 0.24f);
  // The axle runs along x: round in y and z, narrow in x.
  EXPECT_NEAR(wheel->bounds.size.y, 0.68f, 0.02f);
  EXPECT_NEAR(wheel->bounds.size.z, 0.68f, 0.02f);
  EXPECT_LT(wheel->bounds.size.x, 0.3f);
}

TEST(ModelsTest, TaperedBoxFacesOutward) {
  MeshRef m = models::MakeTaperedBox({2, 1, 3}, {0.5f, 0.5f}, 0.2f);
  ASSERT_EQ(m->indices.size(), 36u);
  Vector3 centre = m->bounds.center;
  for (size_t i = 0; i < m->indices.size(); i += 3) {
    const Vector3& a = m->vertices[m->indices[i]];
    const Vector3& b = m->vertices[m->indices[i + 1]];
    const Vector3& c = m->vertices[m->indices[i + 2]];
    Vector3 n = Vector3::Cross(b - a, c - a);
    EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f - centre), 0.0f);
  }
}

TEST(ModelsTest, RocksAreFlatShadedAndDistinct) {
  MeshRef a = models::MakeRock({10, 8, 9}, 0);
  MeshRef b = models::MakeRock({10, 8, 9}, 1);
  EXPECT_EQ(a->vertices.size(), a->indices.size());  // every face its own corners
  EXPECT_NE(a->bounds, b->bounds);
  EXPECT_LT(a->bounds.size.x, 10 * 1.4f);
  EXPECT_GT(a->bounds.size.x, 10 * 0.5f);
}

}  // namespace
}  // namespace mm
