// Physics costs: one step of a scene with a car, a creature and props; masked ray casts and
// sphere overlaps among 1,000 colliders.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Engine.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"

namespace {

using namespace mm;
using namespace mm::platform;

// Props on a 200 m square around the origin, a third of them spheres, on two layers.
void Scatter(Engine& e, int n) {
  // The fixed seed gives the same layout on every run, so timings can be compared.
  Random rng(7);
  for (int i = 0; i < n; ++i) {
    GameObject& o = e.CreateObject("Cactus_" + std::to_string(i));
    // Odd indices go to Props, so a Props mask leaves half the objects: 500 of 1,000. Both layers
    // get spheres and boxes, since shape goes by threes and layer by twos.
    o.layer = i % 2 ? Layers::Props : Layers::Default;
    o.transform().SetPosition({rng.Range(-100.0f, 100.0f), 1, rng.Range(-100.0f, 100.0f)});
    if (i % 3 == 0)
      o.AddComponent<SphereCollider>(Vector3::zero(), 0.6f);
    else
      o.AddComponent<BoxCollider>(Vector3::zero(), Vector3{0.6f, 2, 0.6f});
  }
}

// The engine must stay declared before the reference, because members are initialised in that
// order and InstallPhysics needs a built engine.
struct Scene {
  Engine engine{EngineOptions{1, true}};
  Physics& physics = InstallPhysics(engine);
};

void BM_StepWithCarCreatureAnd500Props(benchmark::State& state) {
  Scene s;
  Engine& e = s.engine;
  GameObject& ground = e.CreateObject("Chunk_0_0");
  ground.layer = Layers::Ground;
  // The box is 1 m thick, so centring it at -0.5 puts its top at y = 0.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>(Vector3::zero(), Vector3{400, 1, 400});
  Scatter(e, 500);
  GameObject& car = e.CreateObject("Car");
  car.layer = Layers::Vehicle;
  // This is outside the props' square, which ends at z = -100, but still on the ground, which
  // reaches z = -200.
  car.transform().SetPosition({0, 0.6f, -150});
  car.AddComponent<BoxCollider>(Vector3{0, 0.55f, 0}, Vector3{1.8f, 0.8f, 4.2f});
  car.AddComponent<Rigidbody>(1200.0f);
  VehicleController& v = car.AddComponent<VehicleController>();
  v.startDelay = 0;
  v.StartEngine();
  GameObject& creature = e.CreateObject("MonsterRabbit");
  creature.layer = Layers::Ai;
  creature.AddComponent<CapsuleCollider>(Vector3{0, 1, 0}, 0.5f, 2.0f);
  Rigidbody& rb = creature.AddComponent<Rigidbody>(80.0f);
  rb.SetKinematic(true);
  e.RunFrames(50, 0.02f);  // settle
  float z = 0;
  for (auto _ : state) {
    // At 0.02 s a step this is 2.5 m/s. Going back to 0 past 50 keeps the creature on the ground
    // however many iterations run.
    z += 0.05f;
    if (z > 50) z = 0;
    rb.MovePosition({0, 0, z});
    e.Tick(0.02f);  // exactly one fixed step
  }
  benchmark::DoNotOptimize(car.transform().position());
}
BENCHMARK(BM_StepWithCarCreatureAnd500Props);

void BM_MaskedRaycastAmong1000Colliders(benchmark::State& state) {
  Scene s;
  Scatter(s.engine, 1000);
  // No frame is ticked here, so this call brings the positions set by Scatter into physics before
  // the first query.
  s.physics.SyncTransforms();
  Random rng(3);
  std::vector<std::pair<Vector3, Vector3>> rays;
  // The rays are drawn before the loop to keep random numbers out of the timing. They run level at
  // y = 1, the height of the props' centres.
  for (int i = 0; i < 256; ++i)
    rays.push_back({{rng.Range(-100.0f, 100.0f), 1, rng.Range(-100.0f, 100.0f)},
                    Vector3{rng.Range(-1.0f, 1.0f), 0, rng.Range(-1.0f, 1.0f)}});
  const unsigned mask = Layers::Bit(Layers::Props);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    // With 256 rays the mask wraps the index: 256 gives 0 again.
    const auto& r = rays[i++ & 255];
    if (s.physics.Raycast(r.first, r.second, 100, mask)) ++hits;
  }
  state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MaskedRaycastAmong1000Colliders);

void BM_OverlapSphereRadius10Among1000Colliders(benchmark::State& state) {
  Scene s;
  Scatter(s.engine, 1000);
  s.physics.SyncTransforms();
  Random rng(5);
  std::vector<Vector3> centres;
  for (int i = 0; i < 256; ++i)
    centres.push_back({rng.Range(-100.0f, 100.0f), 1, rng.Range(-100.0f, 100.0f)});
  size_t i = 0, found = 0;
  // No layer mask is passed, and summing the sizes gives the mean number found per query below.
  for (auto _ : state) found += s.physics.OverlapSphere(centres[i++ & 255], 10).size();
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphereRadius10Among1000Colliders);

}  // namespace
