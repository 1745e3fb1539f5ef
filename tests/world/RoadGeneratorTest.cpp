/*
 * Drives a road generator frame by frame and checks the markers it lays, the window of active
 * markers, the random numbers it draws and the calls it makes on the road mesh. Rig owns the
 * engine and, by default, installs a fake mesh service whose network and road write into one
 * shared Journal. A test calls Make, which activates the generator and lays the first markers,
 * then moves the player, calls Frame and reads the generator and the journal. Seeds are searched
 * for, so that the draws lead to a known road shape.
 */
#include "world/RoadGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "WorldIntegrationSupport.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// --- a road-mesh service that writes down what the generator asks of it ---

struct Journal {
  std::vector<std::string> calls;  // "network", "road", "append", "insert", "build", "restore"
  std::vector<bool> refresh;       // of every append and insert
  platform::RoadType type;
  std::string roadName;
  std::vector<Vector3> roadMarkers;  // what the road was made from
  int builds = 0;
  int restores = 0;
};

// Keeps its own marker list, changed only by the append and insert calls. Comparing it with the
// generator's list therefore shows whether each change was passed on at the right end.
class FakeRoad : public platform::Road {
 public:
  FakeRoad(Journal& j, std::vector<Vector3> m) : j_(j), markers_(m.begin(), m.end()) {}
  const std::string& name() const override { return j_.roadName; }
  GameObject* gameObject() const override { return nullptr; }
  const platform::RoadType& type() const override { return j_.type; }
  std::size_t markerCount() const override { return markers_.size(); }
  Vector3 marker(std::size_t i) const override { return markers_.at(i); }
  int AppendMarker(Vector3 p, bool refresh) override {
    j_.calls.push_back("append");
    j_.refresh.push_back(refresh);
    markers_.push_back(p);
    // The index of the new marker, which is the last one; an insert at the start gives 0 instead.
    return static_cast<int>(markers_.size() - 1);
  }
  int InsertMarkerAtStart(Vector3 p, bool refresh) override {
    j_.calls.push_back("insert");
    j_.refresh.push_back(refresh);
    markers_.push_front(p);
    return 0;
  }
  std::size_t chunkCount() const override { return 0; }
  std::size_t staleChunkCount() const override { return 0; }
  std::size_t memoryBytes() const override { return 0; }

 private:
  Journal& j_;

 public:
  std::deque<Vector3> markers_;
};

class FakeNetwork : public platform::RoadNetwork {
 public:
  explicit FakeNetwork(Journal& j) : j_(j) {}
  GameObject* gameObject() const override { return nullptr; }
  std::shared_ptr<platform::Road> CreateRoad(std::string name, const platform::RoadType& type,
                                             std::vector<Vector3> markers) override {
    j_.calls.push_back("road");
    j_.roadName = name;
    j_.type = type;
    // A copy from the moment of creation, so markers added later do not change what the journal
    // says the road was made from.
    j_.roadMarkers = markers;
    road = std::make_shared<FakeRoad>(j_, markers);
    roads_.push_back(road);
    return road;
  }
  const std::vector<std::shared_ptr<platform::Road>>& roads() const override { return roads_; }
  void Build() override {
    j_.calls.push_back("build");
    ++j_.builds;
  }
  void Restore() override {
    j_.calls.push_back("restore");
    ++j_.restores;
  }
  bool restored() const override { return j_.restores > 0; }
  // The latest road under its concrete type, so that a test can read its marker list.
  std::shared_ptr<FakeRoad> road;

 private:
  Journal& j_;
  std::vector<std::shared_ptr<platform::Road>> roads_;
};

class FakeRoadMesh : public Service, public platform::RoadMesh {
 public:
  explicit FakeRoadMesh(Journal& j) : j_(j) {}
  std::shared_ptr<platform::RoadNetwork> CreateRoadNetwork(GameObject* existing) override {
    // The two spellings let a test tell whether an existing object was handed in.
    j_.calls.push_back(existing ? "network(existing)" : "network");
    network = std::make_shared<FakeNetwork>(j_);
    return network;
  }
  std::shared_ptr<platform::RoadType> CreateRoadType() override {
    // Left at its defaults; the generator fills it in, and the result reaches the journal through
    // CreateRoad.
    return std::make_shared<platform::RoadType>();
  }
  std::shared_ptr<FakeNetwork> network;

 private:
  Journal& j_;
};

// The first seed whose generator stream satisfies `want`.
std::uint64_t SeedWhere(const std::function<bool(Random&)>& want) {
  // There is no upper bound, so the condition must be one that some seed can meet, or the search
  // does not end.
  for (std::uint64_t s = 1;; ++s) {
    // Each seed is tried on a fresh generator, because the condition uses up draws. The result
    // predicts the road only as long as nothing else draws from the engine's stream before the
    // first growth step.
    Random r(s);
    if (want(r)) return s;
  }
}

int CountFrom(std::uint64_t seed, Random& used) {
  // How many value() draws `used` has made since it was seeded with `seed`.
  Random probe(seed);
  // Peeks at the next number through a copy, so that counting does not advance the engine's own
  // stream.
  const std::uint32_t next = Random(used).NextU32();
  for (int n = 0; n < 100000; ++n) {
    // The streams are taken to be level when their next raw numbers agree. The check comes before
    // the draw, so an unused stream gives 0.
    if (Random(probe).NextU32() == next) return n;
    probe.value();
  }
  // Not level within the first 100000 draws; no expected count can equal this.
  return -1;
}

// A millimetre is close enough for placements.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  test::ExpectNear(a, b, eps);
}

// Enough to compare a straight road, whose markers differ only in z.
std::vector<float> Zs(const std::deque<Vector3>& m) {
  std::vector<float> out;
  for (const Vector3& v : m) out.push_back(v.z);
  return out;
}

// Finds a marker by place, because each insert at the start moves the indices of all the markers
// after it.
std::size_t IndexOf(const RoadGenerator& g, Vector3 m) {
  for (std::size_t i = 0; i < g.roadMarkers.size(); ++i)
    if (Vector3::Distance(g.roadMarkers[i], m) < 1e-3f) return i;
  // The failure is recorded without stopping the test, which goes on with index 0.
  ADD_FAILURE() << "no marker at " << ToString(m);
  return 0;
}

struct Rig {
  // The engine's own mesh service is asked for only when the fake is not wanted, so the two are
  // not both set up.
  explicit Rig(std::uint64_t seed, bool fakeMesh = true) : w(seed, !fakeMesh) {
    if (fakeMesh)
      fake = &w.engine().AddService<platform::RoadMesh>(std::make_unique<FakeRoadMesh>(journal));
  }
  // A generator made with `setup` applied before it is created; the player at `at`.
  RoadGenerator& Make(Vector3 at = {0, 1, 0},
                      const std::function<void(RoadGenerator&)>& setup = nullptr,
                      bool withPlayer = true) {
    if (withPlayer) {
      player = &w.engine().CreateObject("Player");
      player->transform().SetPosition(at);
    }
    // Made inactive so that the player and the settings are in place before the generator starts;
    // on an active object it would start with its defaults.
    GameObject& o = test::Inactive(w.engine(), "Road Generator");
    RoadGenerator& g = o.AddComponent<RoadGenerator>();
    if (withPlayer) g.player = Ref<GameObject>(player);
    if (setup) setup(g);
    // Creation happens here: the first three markers are laid and the road is built before Make
    // returns.
    o.SetActive(true);
    gen = &g;
    return g;
  }
  void Frame() { w.engine().Tick(1.0f / 60); }
  // Declared before the engine and so destroyed after it. The fakes hold references to the journal
  // and may still write to it while the engine is taken down.
  Journal journal;
  test::WorldEngine w;
  FakeRoadMesh* fake = nullptr;
  GameObject* player = nullptr;
  RoadGenerator* gen = nullptr;
};

// With the player at x = 0 the road runs along x = -50, at height 0 although the player stands at
// 1, with one marker level with the player and one 50 m to each side.
TEST(RoadGenerator, CreationLaysThreeMarkersLeftOfThePlayerAndBuildsMainRoad) {
  Rig r(1);
  RoadGenerator& g = r.Make();
  ASSERT_EQ(g.roadMarkers.size(), 3u);
  ExpectNear(g.roadMarkers[0], {-50, 0, -50});
  ExpectNear(g.roadMarkers[1], {-50, 0, 0});
  ExpectNear(g.roadMarkers[2], {-50, 0, 50});
  EXPECT_EQ(g.activeStartIndex, 0);
  EXPECT_EQ(g.activeEndIndex, 2);
  ExpectNear(g.lastRoadPointBackward, {-50, 0, -50});
  ExpectNear(g.lastRoadPointForward, {-50, 0, 50});
  ExpectNear(g.roadDirectionForward, {0, 0, 1});
  ExpectNear(g.roadDirectionBackward, {0, 0, -1});
  EXPECT_EQ(r.journal.calls, (std::vector<std::string>{"network", "road", "build"}));
  EXPECT_EQ(r.journal.roadName, "MainRoad");
  EXPECT_EQ(r.journal.roadMarkers.size(), 3u);
  EXPECT_FLOAT_EQ(r.journal.type.width, 8);
  EXPECT_TRUE(g.mainRoad);
  EXPECT_TRUE(g.roadNetwork);
}

TEST(RoadGenerator, FirstFrameGrowsToNineMarkersAheadThenBehindWithOneDrawEach) {
  // Six draws of at most 0.7 keep all six growth steps straight, three at each end.
  const std::uint64_t seed = SeedWhere([](Random& r) {
    for (int i = 0; i < 6; ++i)
      if (r.value() > 0.7f) return false;
    return true;
  });
  Rig r(seed);
  RoadGenerator& g = r.Make();
  r.journal.calls.clear();
  r.Frame();
  // Growth stops once the newest marker is at least 200 m away. From the player at x = 0, the
  // marker at z = 150 is about 158 m off, so one more is laid; the one at z = 200 is about 206 m
  // off and ends it.
  EXPECT_EQ(Zs(g.roadMarkers), (std::vector<float>{-200, -150, -100, -50, 0, 50, 100, 150, 200}));
  for (const Vector3& m : g.roadMarkers) {
    EXPECT_FLOAT_EQ(m.x, -50);
    EXPECT_FLOAT_EQ(m.y, 0);
  }
  EXPECT_EQ(g.activeStartIndex, 0);
  EXPECT_EQ(g.activeEndIndex, 8);
  // One build for each end that grew, after all its markers are in, not one for each marker.
  EXPECT_EQ(r.journal.calls, (std::vector<std::string>{"append", "append", "append", "build",
                                                       "insert", "insert", "insert", "build"}));
  for (bool f : r.journal.refresh) EXPECT_TRUE(f);
  // A straight step costs one draw. A turn would cost a second one, for its side.
  EXPECT_EQ(CountFrom(seed, r.w.engine().random()), 6);
  // The road mesh holds the same markers in the same order.
  ASSERT_EQ(r.fake->network->road->markers_.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i)
    EXPECT_EQ(r.fake->network->road->markers_[i], g.roadMarkers[i]);
  ExpectNear(g.lastRoadPointForward, g.roadMarkers.back());
  ExpectNear(g.lastRoadPointBackward, g.roadMarkers.front());
}

// The first draw decides whether to turn (above 0.7) and the second to which side (above 0.5 is
// right, towards +x). A turn changes the heading for all later steps too, so two right turns give
// 60 degrees.
TEST(RoadGenerator, TurnsFollowTheTwoDrawsAndAccumulate) {
  struct Case {
    const char* name;
    std::function<bool(Random&)> stream;
    Vector3 firstStep;   // marker 3 - marker 2
    Vector3 secondStep;  // marker 4 - marker 3, NaN x: not checked
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A 50 m step at 30 degrees is (50 sin 30, 50 cos 30) = (25, 43.30); at 60 degrees the two
  // numbers change places.
  const std::vector<Case> cases = {
      {"right turn",
       [](Random& r) { return r.value() > 0.7f && r.value() > 0.5f; },
       {25, 0, 43.30f},
       {nan, 0, 0}},
      {"left turn",
       [](Random& r) { return r.value() > 0.7f && r.value() <= 0.5f; },
       {-25, 0, 43.30f},
       {nan, 0, 0}},
      {"two right turns",
       [](Random& r) {
         // The conditions draw in the same order as the generator does: turn, side, turn, side. &&
         // stops at the first one that fails, which rejects the seed.
         return r.value() > 0.7f && r.value() > 0.5f && r.value() > 0.7f && r.value() > 0.5f;
       },
       {25, 0, 43.30f},
       {43.30f, 0, 25}},
      {"straight then right",
       [](Random& r) { return r.value() <= 0.7f && r.value() > 0.7f && r.value() > 0.5f; },
       {0, 0, 50},
       {25, 0, 43.30f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(SeedWhere(c.stream));
    RoadGenerator& g = r.Make();
    r.Frame();
    // The last marker of creation is about 71 m from the player, and two steps of 50 m bring the
    // road to at most 171 m. Growth needs 200 m, so at least three markers follow and i2 + 2
    // exists.
    ASSERT_GE(g.roadMarkers.size(), 7u);
    // Markers behind were inserted at index 0; find the last marker of creation.
    const std::size_t i2 = IndexOf(g, {-50, 0, 50});
    ExpectNear(g.roadMarkers[i2 + 1] - g.roadMarkers[i2], c.firstStep, 0.01f);
    // NaN has to be tested with isnan, since it compares unequal even to itself.
    if (!std::isnan(c.secondStep.x))
      ExpectNear(g.roadMarkers[i2 + 2] - g.roadMarkers[i2 + 1], c.secondStep, 0.01f);
  }
}

TEST(RoadGenerator, ADrawEqualToTheStraightChanceKeepsTheDirection) {
  const std::uint64_t seed = 77;
  // The same seed gives the generator this very number as its first draw. Used as the straight
  // chance, it puts the comparison exactly on its limit, where only a strict "greater than" keeps
  // the road straight.
  const float first = Random(seed).value();
  Rig r(seed);
  RoadGenerator& g =
      r.Make({0, 1, 0}, [first](RoadGenerator& gen) { gen.roadStraightChance = first; });
  r.Frame();
  const std::size_t i2 = IndexOf(g, {-50, 0, 50});
  ExpectNear(g.roadMarkers[i2 + 1] - g.roadMarkers[i2], {0, 0, 50});
}

TEST(RoadGenerator, StraightChanceOneNeverTurnsAndZeroTurnsEveryTime) {
  {
    Rig r(5);
    RoadGenerator& g = r.Make({0, 1, 0}, [](RoadGenerator& gen) { gen.roadStraightChance = 1; });
    for (int i = 0; i < 5; ++i) {
      // Standing on the newest marker ahead makes the road grow in each of the frames.
      r.player->transform().SetPosition(g.lastRoadPointForward);
      r.Frame();
    }
    for (std::size_t i = 1; i < g.roadMarkers.size(); ++i)
      ExpectNear(g.roadMarkers[i] - g.roadMarkers[i - 1], {0, 0, 50});
  }
  {
    Rig r(5);
    RoadGenerator& g = r.Make({0, 1, 0}, [](RoadGenerator& gen) { gen.roadStraightChance = 0; });
    r.Frame();
    // Ahead of the three first markers every step turns the heading by 30 degrees.
    const std::size_t i2 = IndexOf(g, {-50, 0, 50});
    // Starts at the first marker laid by growth. The two before it come from creation, so i - 2 is
    // in range and the first turn is measured against the original heading.
    for (std::size_t i = i2 + 1; i < g.roadMarkers.size(); ++i) {
      const Vector3 a = g.roadMarkers[i - 1] - g.roadMarkers[i - 2];
      const Vector3 b = g.roadMarkers[i] - g.roadMarkers[i - 1];
      // The signed angle between two steps, from their cross and dot products. From (0, 50) to
      // (25, 43.3) these are -1250 and 2165, which gives -30 degrees; the sign is dropped because
      // either side is allowed.
      const float turn = std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z) * kRad2Deg;
      EXPECT_NEAR(std::fabs(turn), 30, 0.01f);
    }
  }
}

TEST(RoadGenerator, ExactDistancesPassNoTest) {
  // Eight straight draws: six for the first frame and two for the markers at z = 250 and 300.
  Rig r(SeedWhere([](Random& rr) {
    for (int i = 0; i < 8; ++i)
      if (rr.value() > 0.7f) return false;
    return true;
  }));
  RoadGenerator& g = r.Make();
  r.Frame();  // nine markers from z = -200 to 200
  ASSERT_EQ(g.roadMarkers.size(), 9u);

  // Exactly 200 m from both ends: no walk, no growth, no draw.
  r.player->transform().SetPosition({-50, 0, 0});
  // A copy of the stream. If its next number still equals the engine's after the frame, nothing
  // was drawn in between.
  Random before = r.w.engine().random();
  r.journal.calls.clear();
  r.Frame();
  EXPECT_EQ(g.roadMarkers.size(), 9u);
  EXPECT_TRUE(r.journal.calls.empty());
  EXPECT_EQ(Random(before).NextU32(), Random(r.w.engine().random()).NextU32());

  // 100 m on: the end ahead grows until the newest is 200 m away (z = 250, 300); the marker
  // at z = -200 lies exactly 300 m back and stays in the window.
  r.player->transform().SetPosition({-50, 0, 100});
  r.Frame();
  EXPECT_EQ(g.roadMarkers.size(), 11u);
  EXPECT_FLOAT_EQ(g.roadMarkers.back().z, 300);
  EXPECT_EQ(g.activeStartIndex, 0);
  EXPECT_EQ(g.activeEndIndex, 10);
}

TEST(RoadGenerator, NaNPositionChangesNothing) {
  Rig r(3);
  RoadGenerator& g = r.Make();
  r.Frame();
  // A copy, not a reference, so the later comparison is with the list as it was before the NaN
  // position.
  const auto markers = g.roadMarkers;
  const int s = g.activeStartIndex, e = g.activeEndIndex;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Tests of the form "less than" or "greater than" are false for NaN, so a distance to this
  // position must neither grow the road nor narrow the window.
  r.player->transform().SetPosition({nan, 0, nan});
  r.journal.calls.clear();
  Random before = r.w.engine().random();
  r.Frame();
  EXPECT_EQ(g.roadMarkers, markers);
  EXPECT_EQ(g.activeStartIndex, s);
  EXPECT_EQ(g.activeEndIndex, e);
  EXPECT_TRUE(r.journal.calls.empty());
  EXPECT_EQ(Random(before).NextU32(), Random(r.w.engine().random()).NextU32());
}

TEST(RoadGenerator, WithoutPlayerTheRoadIsLaidAtTheOriginAndWaits) {
  Rig r(3);
  // The position is ignored here, because no player object is made.
  RoadGenerator& g = r.Make({}, nullptr, false);
  ExpectNear(g.roadMarkers[0], {-50, 0, -50});
  ExpectNear(g.roadMarkers[2], {-50, 0, 50});
  r.Frame();
  r.Frame();
  EXPECT_EQ(g.roadMarkers.size(), 3u);
  // A player set later makes the road grow.
  GameObject& p = r.w.engine().CreateObject("Player");
  g.player = Ref<GameObject>(p);
  r.Frame();
  EXPECT_GT(g.roadMarkers.size(), 3u);
  // Destroyed: the road stops changing.
  r.w.engine().Destroy(&p);
  r.Frame();
  // Counted one frame after the destruction, so the test only asks that later frames add nothing.
  const std::size_t n = g.roadMarkers.size();
  r.Frame();
  EXPECT_EQ(g.roadMarkers.size(), n);
}

TEST(RoadGenerator, WithoutRoadMeshServiceNothingHappensPerFrame) {
  // Built without Rig, which would set up one mesh service or the other. The markers are still
  // laid on creation, but with no road to extend the list must not grow.
  test::WorldEngine w(3, false);
  GameObject& p = w.engine().CreateObject("Player");
  GameObject& o = test::Inactive(w.engine(), "Road Generator");
  RoadGenerator& g = o.AddComponent<RoadGenerator>();
  g.player = Ref<GameObject>(p);
  o.SetActive(true);
  EXPECT_EQ(g.roadMarkers.size(), 3u);
  EXPECT_FALSE(g.mainRoad);
  w.engine().Tick(1.0f / 60);
  EXPECT_EQ(g.roadMarkers.size(), 3u);
}

TEST(RoadGenerator, BackwardInsertKeepsTheEndIndexOnItsMarker) {
  Rig r(9);
  // A straight chance of 1 rules out turns, so the z values below hold for any seed.
  RoadGenerator& g = r.Make({0, 1, 0}, [](RoadGenerator& gen) { gen.roadStraightChance = 1; });
  r.Frame();  // z = -200 .. 200, window 0..8
  // At the far end behind: four inserts (z = -250 .. -400) move the end index from 8 to 12,
  // still on z = 200; the narrowing then pulls it in to z = 100, exactly 300 m away.
  r.player->transform().SetPosition({-50, 0, -200});
  r.Frame();
  ASSERT_EQ(g.roadMarkers.size(), 13u);
  EXPECT_FLOAT_EQ(g.roadMarkers.front().z, -400);
  EXPECT_EQ(g.activeStartIndex, 0);
  // Index 10, since the list now starts at z = -400: (100 + 400) / 50.
  EXPECT_FLOAT_EQ(g.roadMarkers[static_cast<std::size_t>(g.activeEndIndex)].z, 100);
  EXPECT_EQ(g.roadMarkers.front(), g.lastRoadPointBackward);
}

TEST(RoadGenerator, MarkersBehindReEnterOneByOneWithOneBuildAndNoNewMarker) {
  Rig r(8);
  RoadGenerator& g = r.Make({0, 1, 0}, [](RoadGenerator& gen) { gen.roadStraightChance = 1; });
  // Leads the player along in 100 m steps, so that the window follows and the markers far behind
  // leave it while staying in the list.
  for (float z = 0; z <= 1000; z += 100) {
    r.player->transform().SetPosition({-50, 0, z});
    r.Frame();
  }
  // Markers from z = -200 to 1200; the window starts 300 m back, at z = 700.
  ASSERT_FLOAT_EQ(g.roadMarkers.front().z, -200);
  ASSERT_FLOAT_EQ(g.roadMarkers.back().z, 1200);
  ASSERT_FLOAT_EQ(g.roadMarkers[static_cast<std::size_t>(g.activeStartIndex)].z, 700);
  const std::size_t count = g.roadMarkers.size();
  // These references turn false once their object is destroyed. This cactus stands 5 m from the
  // marker at z = 500, the last one to come back.
  Ref<GameObject> nearReturning(test::Blocker(r.w.engine(), "Cactus_1", {-45, 0, 500}));
  // Beside the marker at z = 450, which stays out; the nearest marker that does come back is about
  // 50 m away, too far to clear it.
  Ref<GameObject> beyondReach(test::Blocker(r.w.engine(), "Cactus_2", {-45, 0, 450}));

  // Back to z = 650: the markers at 650 .. 500 lie within 200 m and re-enter, the one at 450
  // (exactly 200 m) does not. One build, no marker added, no draw.
  r.journal.calls.clear();
  Random before = r.w.engine().random();
  r.player->transform().SetPosition({-50, 0, 650});
  r.Frame();
  EXPECT_EQ(g.roadMarkers.size(), count);
  // Four markers came back, yet the mesh is built once and gets no append or insert, as it already
  // holds them.
  EXPECT_EQ(r.journal.calls, std::vector<std::string>{"build"});
  EXPECT_FLOAT_EQ(g.roadMarkers[static_cast<std::size_t>(g.activeStartIndex)].z, 500);
  // The other end is narrowed in the same frame: 650 + 300 = 950, and a marker exactly 300 m away
  // stays.
  EXPECT_FLOAT_EQ(g.roadMarkers[static_cast<std::size_t>(g.activeEndIndex)].z, 950);
  EXPECT_FALSE(nearReturning);
  EXPECT_TRUE(beyondReach);
  EXPECT_EQ(Random(before).NextU32(), Random(r.w.engine().random()).NextU32());
}

TEST(RoadGenerator, LostWindowReformsAroundTheNearestMarkerSoTheRoadGrowsAgain) {
  // The first frame uses 6 draws, the return to z = 100 uses 2 and the move to z = 250 uses 3, so
  // twelve straight draws cover the whole test.
  Rig r(SeedWhere([](Random& rr) {
    for (int i = 0; i < 12; ++i)
      if (rr.value() > 0.7f) return false;
    return true;
  }));
  RoadGenerator& g = r.Make();
  r.Frame();  // z = -200 .. 200
  ASSERT_EQ(g.roadMarkers.size(), 9u);

  // Stray 2 km off the road: the window loses the tracked object.
  r.player->transform().SetPosition({2000, 0, 0});
  r.Frame();
  // A start index past the end index stands for an empty window. The markers themselves are kept.
  EXPECT_GT(g.activeStartIndex, g.activeEndIndex);
  EXPECT_EQ(g.roadMarkers.size(), 9u);

  // A cactus beside the marker at z = 100, which the window takes back in.
  GameObject& cactus = test::Blocker(r.w.engine(), "Cactus_4", {-45, 0, 100});
  Ref<GameObject> cactusRef(cactus);

  // Back beside the marker at z = 100 (index 6): the window re-forms there and grows ahead.
  r.player->transform().SetPosition({-50, 0, 100});
  r.Frame();
  EXPECT_EQ(g.roadMarkers.size(), 11u);
  EXPECT_FLOAT_EQ(g.roadMarkers.back().z, 300);
  // Index 3 is z = -50. The marker before it, at z = -100, is exactly 200 m away and so does not
  // come back in.
  EXPECT_EQ(g.activeStartIndex, 3);
  EXPECT_EQ(g.activeEndIndex, 10);
  EXPECT_FALSE(cactusRef);

  // And on along the road, as before.
  r.player->transform().SetPosition({-50, 0, 250});
  r.Frame();
  EXPECT_FLOAT_EQ(g.roadMarkers.back().z, 450);
}

TEST(RoadGenerator, LostWindowStaysWhileTheObjectIsFarFromEveryMarker) {
  Rig r(4);
  RoadGenerator& g = r.Make();
  r.Frame();
  r.player->transform().SetPosition({2000, 0, 0});
  r.Frame();
  const int s = g.activeStartIndex, e = g.activeEndIndex;
  // Between the 200 m within which markers join the window and the 300 m beyond which they leave
  // it. A lost window must not come back on the longer distance.
  r.player->transform().SetPosition({-50 + 250, 0, 0});  // 250 m from the nearest marker
  r.Frame();
  EXPECT_EQ(g.activeStartIndex, s);
  EXPECT_EQ(g.activeEndIndex, e);
}

// Each case takes away something that normally ends the growth: steps that lead away, a usable
// heading or a distance that can be reached. The frames must still return, with the list and its
// recorded end points in agreement.
TEST(RoadGenerator, DegenerateSettingsNeverHang) {
  struct Case {
    const char* name;
    std::function<void(RoadGenerator&)> setup;
    Quaternion facing;
  };
  const std::vector<Case> cases = {
      {"zero segment", [](RoadGenerator& g) { g.roadSegmentLength = 0; }, Quaternion::identity()},
      {"negative segment", [](RoadGenerator& g) { g.roadSegmentLength = -10; },
       Quaternion::identity()},
      {"looking straight up", nullptr, Quaternion::Euler(-90, 0, 0)},
      {"endless reach", [](RoadGenerator& g) { g.generateAheadDistance = INFINITY; },
       Quaternion::identity()},
      {"road turning back on itself",
       [](RoadGenerator& g) {
         // A turn of 180 degrees at each step sends the road back and forth between the same two
         // spots, so it never gets 200 m away.
         g.roadStraightChance = 0;
         g.roadTurnAngle = 180;
       },
       Quaternion::identity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(2);
    // Made by hand instead of through Make, because the player's rotation has to be set before the
    // generator is activated.
    GameObject& p = r.w.engine().CreateObject("Player");
    p.transform().SetRotation(c.facing);
    GameObject& o = test::Inactive(r.w.engine(), "Road Generator");
    RoadGenerator& g = o.AddComponent<RoadGenerator>();
    g.player = Ref<GameObject>(p);
    // The case that only changes the facing has no setup, and calling an empty std::function
    // throws.
    if (c.setup) c.setup(g);
    o.SetActive(true);
    for (int i = 0; i < 3; ++i) r.Frame();
    // The 3 first markers, plus 3 frames times 2 ends times at most 4096 new markers: 24579.
    EXPECT_LE(g.roadMarkers.size(), 3u + 3u * 2u * 4096u);
    EXPECT_EQ(g.roadMarkers.front(), g.lastRoadPointBackward);
    EXPECT_EQ(g.roadMarkers.back(), g.lastRoadPointForward);
  }
}

// Steps of length 0 could never reach the wanted distance. The random stream must stay untouched
// as well, or such a setting would shift the numbers that other users of the stream get.
TEST(RoadGenerator, ZeroDirectionOrStepAddsNoMarkersAndDrawsNothing) {
  Rig r(2);
  RoadGenerator& g = r.Make({0, 1, 0}, [](RoadGenerator& gen) { gen.roadSegmentLength = 0; });
  Random before = r.w.engine().random();
  r.Frame();
  EXPECT_EQ(g.roadMarkers.size(), 3u);
  EXPECT_EQ(Random(before).NextU32(), Random(r.w.engine().random()).NextU32());
}

TEST(RoadGenerator, IsPointOnRoadIsStrict) {
  Rig r(2);
  RoadGenerator& g = r.Make();
  EXPECT_FALSE(g.IsPointOnRoad({-50, 0, 10}, 10));  // exactly 10 m from (-50, 0, 0)
  EXPECT_TRUE(g.IsPointOnRoad({-50, 0, 10}, 10.01f));
  EXPECT_TRUE(g.IsPointOnRoad({-50, 500, 0}, 1));  // height plays no part
  EXPECT_FALSE(g.IsPointOnRoad({0, 0, 0}, 0));
  // Emptied directly, behind the generator's back. The answer must follow the list as it is now,
  // and without markers no point is on the road.
  g.roadMarkers.clear();
  EXPECT_FALSE(g.IsPointOnRoad({-50, 0, 0}, 100));
}

TEST(RoadGenerator, ClearsCactusesAndCliffsNearEveryNewMarkerByTheirOwnNames) {
  // Six straight draws keep the new markers on x = -50, which puts the one at z = 150 within 10 m
  // of the cactus ahead.
  Rig r(SeedWhere([](Random& rr) {
    for (int i = 0; i < 6; ++i)
      if (rr.value() > 0.7f) return false;
    return true;
  }));
  Engine& e = r.w.engine();
  // The obstacles are placed before the generator exists, so creation itself has to clear those
  // beside the first three markers.
  Ref<GameObject> nearFirst(test::Blocker(e, "Cactus_0", {-50, 0, 10}));
  Ref<GameObject> cliff(test::Blocker(e, "Big Cliff_2", {-40, 0, -50}));
  // Closer to a marker than the cactus that goes, but its name is neither a cactus's nor a
  // cliff's.
  Ref<GameObject> rock(test::Blocker(e, "Rock", {-50, 0, 5}));
  Ref<GameObject> far(test::Blocker(e, "Cactus_1", {-80, 0, 0}));
  Ref<GameObject> ahead(test::Blocker(e, "Cactus_2", {-50, 0, 160}));
  GameObject& parent = e.CreateObject("Cactus_3");
  // Only 5 m from a marker, but the cactus name belongs to its parent, and a parent's name must
  // not count.
  Ref<GameObject> childCarrier(test::Blocker(e, "Arm", {-50, 0, -5}, 1, &parent.transform()));
  r.Make();
  r.Frame();
  EXPECT_FALSE(nearFirst);
  EXPECT_FALSE(cliff);
  EXPECT_TRUE(rock);
  EXPECT_TRUE(far);
  EXPECT_FALSE(ahead);  // cleared by the marker at z = 150 laid in the frame
  EXPECT_TRUE(childCarrier);
}

TEST(RoadGenerator, RoadTypeTakesWidthAndTheMaterialOrItsFallback) {
  {
    Rig r(1);
    auto fallback = std::make_shared<platform::Material>("asphalt");
    // Registered before Make, because the road type is put together during creation.
    r.w.engine().Get<platform::Rendering>()->Materials().Register(RoadGenerator::kRoadMaterialPath,
                                                                  fallback);
    r.Make({0, 1, 0}, [](RoadGenerator& g) { g.roadWidth = 11; });
    EXPECT_FLOAT_EQ(r.journal.type.width, 11);
    EXPECT_EQ(r.journal.type.material, fallback);
  }
  {
    Rig r(1);
    auto own = std::make_shared<platform::Material>("own");
    // Both materials are available here, so the test shows that the generator's own one wins over
    // the registered one.
    r.w.engine().Get<platform::Rendering>()->Materials().Register(
        RoadGenerator::kRoadMaterialPath, std::make_shared<platform::Material>("fallback"));
    r.Make({0, 1, 0}, [own](RoadGenerator& g) { g.roadMaterial = own; });
    EXPECT_EQ(r.journal.type.material, own);
  }
}

TEST(RoadGenerator, DestroyingTheGeneratorRestoresTheNetwork) {
  Rig r(1);
  RoadGenerator& g = r.Make();
  r.w.engine().Destroy(&g.gameObject());
  // The frame lets the destruction run. The count must then be exactly 1, so a second restore
  // would fail as well.
  r.Frame();
  EXPECT_EQ(r.journal.restores, 1);
}

TEST(RoadGenerator, FollowsATravellerWithAWindowAroundIt) {
  Rig r(21);
  RoadGenerator& g = r.Make();
  for (int step = 0; step < 60; ++step) {
    // Jumps to the far end of the window each time, so the road has to grow again on every step,
    // through whatever turns the seed brings.
    r.player->transform().SetPosition(g.roadMarkers[static_cast<std::size_t>(g.activeEndIndex)]);
    r.Frame();
    const Vector3 P = r.player->transform().position();
    // Growth ends only when the newest marker is far enough away, so this holds after each frame.
    EXPECT_GE(Vector3::HorizontalDistance(P, g.roadMarkers.back()), g.generateAheadDistance);
    EXPECT_LE(g.activeStartIndex, g.activeEndIndex);
    EXPECT_LE(
        Vector3::HorizontalDistance(P, g.roadMarkers[static_cast<std::size_t>(g.activeStartIndex)]),
        g.removeBackDistance);
  }
  // Neighbours stay one segment apart over the whole list, including where the grown parts meet
  // the three first markers.
  for (std::size_t i = 1; i < g.roadMarkers.size(); ++i)
    EXPECT_NEAR(Vector3::HorizontalDistance(g.roadMarkers[i], g.roadMarkers[i - 1]), 50, 1e-3f);
}

}  // namespace
}  // namespace mm
