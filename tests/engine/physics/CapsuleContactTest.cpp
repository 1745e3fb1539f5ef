// Capsules against mesh triangles by their exact closest points: the closest points
// themselves, and capsule bodies that come to rest and walk on a mesh just as Bullet's general
// search has them do.
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "core/Random.h"
#include "engine/physics/CapsuleContacts.h"

namespace mm::physicstest {
namespace {

float Dist(Vector3 a, Vector3 b) {
  return (a - b).magnitude();
}

// The least distance from a dense sampling of the segment to a dense sampling of the triangle.
float SampledDistance(Vector3 p0, Vector3 p1, Vector3 a, Vector3 b, Vector3 c) {
  const int n = 60;
  float best = 1e30f;
  for (int i = 0; i <= n; ++i) {
    const Vector3 s = p0 + (p1 - p0) * (static_cast<float>(i) / n);
    for (int u = 0; u <= n; ++u)
      for (int v = 0; u + v <= n; ++v) {
        const Vector3 t =
            a + (b - a) * (static_cast<float>(u) / n) + (c - a) * (static_cast<float>(v) / n);
        best = std::min(best, Dist(s, t));
      }
  }
  return best;
}

TEST(SegmentTriangle, ClosestPointsOfKnownCases) {
  const Vector3 a{0, 0, 0}, b{4, 0, 0}, c{0, 0, 4};
  const struct {
    Vector3 p0, p1, onSegment, onTriangle;
  } cases[] = {
      {{1, 2, 1}, {1, 3, 1}, {1, 2, 1}, {1, 0, 1}},           // above the face, upright
      {{0.5f, 1, 1}, {2, 1, 1}, {0.5f, 1, 1}, {0.5f, 0, 1}},  // lying level above the face
      {{1, 1, 1}, {1, -1, 1}, {1, 0, 1}, {1, 0, 1}},          // through the face
      {{-2, 0, -1}, {-2, 0, 5}, {-2, 0, 0}, {0, 0, 0}},       // beside an edge, off the corner
      {{3, 1, 3}, {5, 1, 5}, {3, 1, 3}, {2, 0, 2}},           // over the long edge
      {{-1, 1, 2}, {-1, -1, 2}, {-1, 0, 2}, {0, 0, 2}},       // past an edge, crossing the plane
      {{5, 0, -1}, {5, 0, 1}, {5, 0, 0}, {4, 0, 0}},          // near a corner in the plane
  };
  for (const auto& k : cases) {
    Vector3 s, t;
    platform::SegmentTriangleClosest(k.p0, k.p1, a, b, c, s, t);
    EXPECT_NEAR(Dist(s, t), SampledDistance(k.p0, k.p1, a, b, c), 0.05f) << "case " << (&k - cases);
    EXPECT_NEAR(Dist(s, t), Dist(k.onSegment, k.onTriangle), 1e-5f) << "case " << (&k - cases);
    EXPECT_NEAR(Dist(t, k.onTriangle), 0, 1e-4f) << "case " << (&k - cases);
  }
}

TEST(SegmentTriangle, TriangleWithoutAreaIsItsLongestEdge) {
  Vector3 s, t;
  platform::SegmentTriangleClosest({1, 1, -1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}, {4, 0, 0}, s, t);
  EXPECT_NEAR(Dist(s, t), 1, 1e-5f);
  EXPECT_NEAR(Dist(t, {1, 0, 0}), 0, 1e-5f);
  platform::SegmentTriangleClosest({0, 2, 0}, {0, 3, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, s, t);
  EXPECT_NEAR(Dist(s, t), std::sqrt(3.0f), 1e-5f);  // all three corners in one point
}

TEST(SegmentTriangle, NeverFartherThanAnySampledPair) {
  Random r(77);
  auto v = [&] {
    return Vector3{r.Range(-2.0f, 2.0f), r.Range(-1.0f, 1.0f), r.Range(-2.0f, 2.0f)};
  };
  for (int i = 0; i < 150; ++i) {
    const Vector3 a = v(), b = v(), c = v(), p0 = v(), p1 = v();
    Vector3 s, t;
    platform::SegmentTriangleClosest(p0, p1, a, b, c, s, t);
    const float sampled = SampledDistance(p0, p1, a, b, c);
    // Both points lie on their shapes, and no sampled pair is nearer (up to the sampling).
    EXPECT_LE(Dist(s, t), sampled + 1e-4f) << i;
    EXPECT_GE(Dist(s, t), sampled - 0.12f) << i;
  }
}

// A 24 m square of dunes, 12 × 12 quads of 2 m, tilted a little as a whole.
MeshRef Dunes(float height) {
  auto m = std::make_shared<Mesh>();
  const int n = 12;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float fx = -12 + 2.0f * static_cast<float>(x), fz = -12 + 2.0f * static_cast<float>(z);
      m->vertices.push_back(
          {fx, height * std::sin(fx * 0.35f) * std::cos(fz * 0.3f) + 0.04f * fx, fz});
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const auto i = static_cast<std::uint32_t>(z * (n + 1) + x);
      const auto w = static_cast<std::uint32_t>(n + 1);
      m->indices.insert(m->indices.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
    }
  return m;
}

struct CapsuleWorld {
  explicit CapsuleWorld(bool exact, float dunes) : physics(InstallPhysics(t.engine)) {
    platform::SetExactCapsuleContacts(t.engine, exact);
    GameObject& g = t.engine.CreateObject("Chunk_0_0");
    g.layer = Layers::Ground;
    g.AddComponent<MeshCollider>(Dunes(dunes));
  }
  // A creature's body: 80 kg, kept upright, on a capsule whose lowest point (lying along z or
  // x) is at its origin.
  Rigidbody& Body(Vector3 at, float yaw, CapsuleCollider::Axis axis) {
    GameObject& o = t.engine.CreateObject("MonsterRabbit");
    o.layer = Layers::Ai;
    o.transform().SetPosition(at);
    o.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    auto& rb = o.AddComponent<Rigidbody>(80.0f);
    rb.SetFreezeRotation(true);
    rb.SetDrag(0.5f);
    o.AddComponent<CapsuleCollider>(Vector3{0, 0.45f, 0.05f}, 0.45f, 1.5f, axis).SetFriction(0.2f);
    return rb;
  }
  void Steps(int n) { t.engine.RunFrames(n, 0.02f); }
  test::TestEngine t{5};
  Physics& physics;
};

// The same bodies in two worlds, one on each algorithm, end where each other does.
TEST(CapsuleContacts, BodiesRestWhereBulletsSearchRestsThem) {
  const struct {
    Vector3 at;
    float yaw;
    CapsuleCollider::Axis axis;
  } bodies[] = {
      {{0, 1, 0}, 0, CapsuleCollider::Z},       {{4, 1.5f, 3}, 35, CapsuleCollider::Z},
      {{-5, 0.8f, -4}, 90, CapsuleCollider::X}, {{6, 2, -6}, 0, CapsuleCollider::Y},
      {{-7, 1, 7}, 200, CapsuleCollider::Z},
  };
  for (float dunes : {0.0f, 0.6f}) {
    CapsuleWorld exact(true, dunes), bullet(false, dunes);
    std::vector<Rigidbody*> a, b;
    for (const auto& k : bodies) {
      a.push_back(&exact.Body(k.at, k.yaw, k.axis));
      b.push_back(&bullet.Body(k.at, k.yaw, k.axis));
    }
    exact.Steps(150);
    bullet.Steps(150);
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_LT(Dist(a[i]->position(), b[i]->position()), 0.01f)
          << "body " << i << " dunes " << dunes;
      // Held up by the sand: its lowest point on the mesh below it, not sunk into it.
      auto hit = exact.physics.Raycast(a[i]->position() + Vector3{0, 3, 0}, Vector3::down(), 10,
                                       Layers::Bit(Layers::Ground));
      ASSERT_TRUE(hit) << "body " << i;
      EXPECT_GT(a[i]->position().y, hit->point.y - 0.3f) << "body " << i;
    }
  }
}

// A body walked along by moves, as the creature walks, keeps on the sand as before.
TEST(CapsuleContacts, WalkedBodyFollowsTheSandAsBefore) {
  CapsuleWorld exact(true, 0.6f), bullet(false, 0.6f);
  Rigidbody& a = exact.Body({-8, 1, -2}, 60, CapsuleCollider::Z);
  Rigidbody& b = bullet.Body({-8, 1, -2}, 60, CapsuleCollider::Z);
  exact.Steps(50);
  bullet.Steps(50);
  const Vector3 step = Vector3{1, 0, 0.4f}.normalized() * (2 * 0.02f);
  float worst = 0;
  for (int i = 0; i < 300; ++i) {
    a.MovePosition(a.position() + step);
    b.MovePosition(b.position() + step);
    exact.Steps(1);
    bullet.Steps(1);
    worst = std::max(worst, std::abs(a.position().y - b.position().y));
  }
  EXPECT_GT(a.position().x, 0.0f);  // it did walk over the dunes
  EXPECT_LT(worst, 0.01f);
  EXPECT_LT(Dist(a.position(), b.position()), 0.01f);
}

// Dropped fast onto the mesh, a capsule stops on it where Bullet's search stops it, also when
// a step takes its core through the surface.
TEST(CapsuleContacts, FastCapsuleStopsOnTheMesh) {
  for (float speed : {10.0f, 30.0f}) {
    CapsuleWorld exact(true, 0.0f), bullet(false, 0.0f);
    Rigidbody& a = exact.Body({0, 3, 0}, 0, CapsuleCollider::Y);
    Rigidbody& b = bullet.Body({0, 3, 0}, 0, CapsuleCollider::Y);
    a.SetVelocity({0, -speed, 0});
    b.SetVelocity({0, -speed, 0});
    exact.Steps(100);
    bullet.Steps(100);
    EXPECT_NEAR(a.position().y, 0.3f, 0.05f) << speed;  // upright: its cap 0.3 m below
    EXPECT_NEAR(a.position().y, b.position().y, 0.01f) << speed;
  }
}

}  // namespace
}  // namespace mm::physicstest
