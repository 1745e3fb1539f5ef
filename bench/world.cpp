// A frame of the endless world at 100, 10,000 and 100,000 road markers (5 to 5,000 km laid),
// in three cases: nothing grows; the road grows one marker ahead; the tracked object crosses
// into a new cell (three new tiles dressed).
//
// Each case times whole engine frames (Engine::Tick) of a headless world: road generator,
// ground tiles with cactuses, cliffs and gas stations, physics and the road mesh. The world
// for each marker count is grown once, by driving the tracked object along the road with the
// ground paused, and kept for every case. Counters: the markers and road objects, the road
// meshes' bytes per kilometre, the process's growth per kilometre while the road was laid
// (meshes, physics copies of the colliders, markers and their index), and the slowest frame
// of that drive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "engine/services/rendering/RenderingService.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/RoadMesh.h"
#include "world/CactusSpawner.h"
#include "world/CliffSpawner.h"
#include "world/GasStationSpawner.h"
#include "world/PlaneGenerator.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kCell = 100;

void AddGround(GameObject& o, float size) {
  o.AddComponent<platform::BoxCollider>(Vector3(0, -0.5f, 0), Vector3(size, 1, size));
  o.AddComponent<platform::MeshRenderer>().mesh = primitives::MakePlane({size, size});
}

TemplateRef Prop(std::string name, float radius) {
  return std::make_shared<Template>(Template{std::move(name), [radius](GameObject& root) {
                                               root.AddComponent<platform::SphereCollider>(
                                                   Vector3(0, radius, 0), radius);
                                             }});
}

// The world's two per-frame steps, reachable without a whole engine frame.
struct SteppedRoad : RoadGenerator {
  using RoadGenerator::Update;
};
struct SteppedGround : PlaneGenerator {
  using PlaneGenerator::Update;
};

struct BenchWorld {
  explicit BenchWorld(std::size_t markers) : engine(EngineOptions{markers, true}) {
    engine.log().SetSink([](std::string_view) {});
    platform::InstallPhysics(engine);
    InstallRendering(engine);
    platform::InstallRoadMesh(engine);
    player = &engine.CreateObject("Player");
    GameObject& start = engine.CreateObject("Start Plane");
    AddGround(start, kCell);

    GameObject& props = engine.CreateObject("Props");
    props.SetActive(false);
    auto& cactus = props.AddComponent<CactusSpawner>();
    auto& cliff = props.AddComponent<CliffSpawner>();
    auto& gas = props.AddComponent<GasStationSpawner>();
    GameObject& ground = engine.CreateObject("Ground");
    ground.SetActive(false);
    tiles = &ground.AddComponent<SteppedGround>();
    GameObject& roadObject = engine.CreateObject("Road");
    roadObject.SetActive(false);
    road = &roadObject.AddComponent<SteppedRoad>();

    cactus.cactusPrefab = Prop("Cactus", 0.5f);
    cliff.cliffPrefabs = {Prop("Cliff", 3)};
    gas.gasStationPrefabs = {std::make_shared<Template>(
        Template{"Station", [](GameObject& r) {
                   r.AddComponent<platform::BoxCollider>(Vector3(0, 3, 0), Vector3(12, 6, 8));
                 }})};
    cactus.roadGenerator = cliff.roadGenerator = gas.roadGenerator = Ref<RoadGenerator>(road);
    cactus.planeGenerator = cliff.planeGenerator = gas.planeGenerator = Ref<PlaneGenerator>(tiles);
    auto tile = std::make_shared<Template>(
        Template{"Plane Tile", [](GameObject& r) { AddGround(r, kCell); }});
    tiles->startPlane = Ref<GameObject>(start);
    tiles->planePrefabs = {tile};
    tiles->player = Ref<GameObject>(player);
    tiles->cactusSpawner = Ref<CactusSpawner>(cactus);
    tiles->cliffSpawner = Ref<CliffSpawner>(cliff);
    tiles->gasStationSpawner = Ref<GasStationSpawner>(gas);
    road->player = Ref<GameObject>(player);
    props.SetActive(true);
    ground.SetActive(true);
    roadObject.SetActive(true);

    // Drive ahead with the ground paused until the road holds the markers wanted.
    const long before = bench::ResidentKiB();
    tiles->SetEnabled(false);
    while (road->roadMarkers.size() < markers) {
      player->transform().SetPosition(
          road->roadMarkers[static_cast<std::size_t>(road->activeEndIndex)]);
      const auto t0 = std::chrono::steady_clock::now();
      engine.Tick(kFrame);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worstGrowthFrameMs = std::max(worstGrowthFrameMs, ms);
    }
    grownKiB = bench::ResidentKiB() - before;
    Settle();
  }

  // The tracked object on the road 250 m short of its far end, the ground running, and a
  // few frames for everything to catch up.
  void Settle() {
    tiles->SetEnabled(true);
    const auto& m = road->roadMarkers;
    player->transform().SetPosition(m[m.size() - 6]);
    for (int i = 0; i < 4; ++i) engine.Tick(kFrame);
  }

  float km() const { return static_cast<float>(road->roadMarkers.size() - 1) * 0.05f; }

  Engine engine;
  GameObject* player = nullptr;
  SteppedGround* tiles = nullptr;
  SteppedRoad* road = nullptr;
  long grownKiB = 0;
  // The slowest frame while the road was grown (about four markers a frame): the merges of
  // finished stretches into sections show here.
  double worstGrowthFrameMs = 0;
};

BenchWorld& WorldAt(std::size_t markers) {
  static std::map<std::size_t, std::unique_ptr<BenchWorld>> worlds;
  auto& w = worlds[markers];
  if (!w) w = std::make_unique<BenchWorld>(markers);
  return *w;
}

void Report(benchmark::State& state, BenchWorld& w) {
  state.counters["markers"] = static_cast<double>(w.road->roadMarkers.size());
  const double km = w.km();
  state.counters["roadMeshKiB/km"] =
      static_cast<double>(w.road->mainRoad->memoryBytes()) / 1024.0 / km;
  state.counters["processKiB/km"] = static_cast<double>(w.grownKiB) / km;
  state.counters["worstGrowthFrameMs"] = w.worstGrowthFrameMs;
  state.counters["roadObjects"] = static_cast<double>(w.road->mainRoad->chunkCount());
}

void BM_WorldFrame_NothingGrows(benchmark::State& state) {
  BenchWorld& w = WorldAt(static_cast<std::size_t>(state.range(0)));
  w.Settle();
  const std::size_t n = w.road->roadMarkers.size();
  for (auto _ : state) w.engine.Tick(kFrame);
  if (w.road->roadMarkers.size() != n) state.SkipWithError("the road grew");
  Report(state, w);
}

void BM_WorldFrame_RoadGrowsOneMarker(benchmark::State& state) {
  BenchWorld& w = WorldAt(static_cast<std::size_t>(state.range(0)));
  w.Settle();
  // The road's own growth: the ground is paused so that no cell crossing mixes in.
  w.tiles->SetEnabled(false);
  const auto& m = w.road->roadMarkers;
  std::size_t grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // 199 m short of the far end, along its last segment: exactly one marker is due.
    const Vector3 last = m.back(), prev = m[m.size() - 2];
    const Vector3 dir = (last - prev).normalized();
    w.player->transform().SetPosition(last - dir * 199.0f);
    const std::size_t before = m.size();
    state.ResumeTiming();
    w.engine.Tick(kFrame);
    grown += m.size() - before;
  }
  if (grown != static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("not one marker a frame");
  w.tiles->SetEnabled(true);
  Report(state, w);
}

void BM_WorldFrame_CrossIntoNewCell(benchmark::State& state) {
  BenchWorld& w = WorldAt(static_cast<std::size_t>(state.range(0)));
  w.Settle();
  // One cell along x a frame, from the road out into the desert: three tiles made (with
  // their props and gas-station try) and three unloaded every frame.
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const Vector3 p = w.player->transform().position();
    w.player->transform().SetPosition(p + Vector3(kCell, 0, 0));
    std::vector<TileKey> before;
    for (const auto& [k, t] : w.tiles->chunks) before.push_back(k);
    state.ResumeTiming();
    w.engine.Tick(kFrame);
    state.PauseTiming();
    for (const auto& [k, t] : w.tiles->chunks)
      if (std::find(before.begin(), before.end(), k) == before.end()) ++made;
    state.ResumeTiming();
  }
  state.counters["tilesPerFrame"] =
      static_cast<double>(made) / static_cast<double>(state.iterations());
  Report(state, w);
}

// The world's own share of a frame: the road's step, then the ground's step with its
// scatterers, as the engine runs them, without the engine's and the physics service's
// per-object upkeep of the rest of the frame. End-of-frame destruction runs untimed.
void BM_WorldSteps_NothingGrows(benchmark::State& state) {
  BenchWorld& w = WorldAt(static_cast<std::size_t>(state.range(0)));
  w.Settle();
  for (auto _ : state) {
    w.road->Update();
    w.tiles->Update();
  }
  Report(state, w);
}

void BM_WorldSteps_CrossIntoNewCell(benchmark::State& state) {
  BenchWorld& w = WorldAt(static_cast<std::size_t>(state.range(0)));
  w.Settle();
  for (auto _ : state) {
    state.PauseTiming();
    w.player->transform().SetPosition(w.player->transform().position() + Vector3(kCell, 0, 0));
    state.ResumeTiming();
    w.road->Update();
    w.tiles->Update();
    state.PauseTiming();
    w.engine.Tick(kFrame);
    state.ResumeTiming();
  }
  Report(state, w);
}

BENCHMARK(BM_WorldFrame_NothingGrows)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldFrame_RoadGrowsOneMarker)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldFrame_CrossIntoNewCell)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_WorldSteps_NothingGrows)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldSteps_CrossIntoNewCell)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mm
