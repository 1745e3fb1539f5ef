// The real game scene, headless, driven along the endless road at 100 km/h.
//
// The driver gets the car going through the car's own components (in, engine on, throttle
// and steering through the input service) and steers for the marker after the nearest one.
// Fuel and oil are topped up between frames, so the drive never stops for them. A car that
// stays stuck for three seconds counts as blocked: what stands in its way is named, and the
// car is put back on the road a little further on (the frames after that are left out).
//
// Figures per run: whole engine frames (Engine::Tick), median, p99 and worst; frames over
// 4 ms per km (by the wall clock, and by this thread's processor time: "cpu..."); resident memory
// growth per km after the first kilometre and over the last half of the drive (end to end, and
// fitted through a sample every half kilometre), the heap in use likewise, and each half's peak;
// and, at the end, the objects in the scene, the live colliders and the road's sections. The car's
// drawn position is checked for even motion: a frame counts as uneven when the second difference of
// the drawn position exceeds a quarter of one fixed step's travel.
//
//   bench_drive --benchmark_filter=Drive/10/    (10 km; Drive/100 for the long drive, Drive/300
//                                                to see memory level off)
//   MM_DRIVE_DEBUG=1 also writes progress, slow frames and memory phases to stderr.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "car/CarEnterExit.h"
#include "car/OilSystems.h"
#include "core/Engine.h"
#include "platform/DrawnPose.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/RoadMesh.h"
#include "platform/Vehicle.h"
#include "scenes/GameSetup.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kCruiseKmh = 100;

// Bytes the program holds on the heap (resident memory also counts what the allocator keeps
// for later).
long HeapKiB() {
  return static_cast<long>(::mallinfo2().uordblks / 1024);
}

// Where the game draws the car.
Vector3 DrawnPosition(const Transform& t) {
  return platform::DrawnPosition(t.gameObject().engine(), t);
}

// This thread's processor time: on a shared machine the wall clock also counts the time
// other programs held the processor.
double ThreadCpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct Sample {
  double km;
  long residentKiB, heapKiB;
};

struct Growth {
  double residentKiBPerKm = 0, residentFitKiBPerKm = 0, heapFitKiBPerKm = 0;
};

// Least-squares slope of y over x.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  if (x.size() < 2) return 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  const double d = n * sxx - sx * sx;
  return d > 0 ? (n * sxy - sx * sy) / d : 0;
}

// Growth over the samples from `fromKm` on.
Growth GrowthOf(const std::vector<Sample>& samples, double fromKm) {
  std::vector<double> km, resident, heap;
  for (const Sample& s : samples)
    if (s.km >= fromKm) {
      km.push_back(s.km);
      resident.push_back(static_cast<double>(s.residentKiB));
      heap.push_back(static_cast<double>(s.heapKiB));
    }
  Growth g;
  if (km.size() < 2 || km.back() - km.front() < 0.5) return g;
  g.residentKiBPerKm = (resident.back() - resident.front()) / (km.back() - km.front());
  g.residentFitKiBPerKm = Slope(km, resident);
  g.heapFitKiBPerKm = Slope(km, heap);
  return g;
}

double PeakMiB(const std::vector<Sample>& samples, double fromKm, double toKm) {
  long peak = 0;
  for (const Sample& s : samples)
    if (s.km >= fromKm && s.km < toKm) peak = std::max(peak, s.residentKiB);
  return static_cast<double>(peak) / 1024.0;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

// The point `ahead` metres on along the road from where `p` is level with it, on the
// segments after marker `nearest` (or the one before it, while the car has not reached it).
Vector3 LookAhead(const std::deque<Vector3>& m, size_t nearest, Vector3 p, float ahead) {
  size_t i = nearest > 0 ? nearest - 1 : 0;
  // Start on the segment the car is level with.
  for (size_t k = i; k + 1 < m.size() && k <= nearest; ++k) {
    const Vector3 a = m[k], b = m[k + 1];
    const Vector3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
    const float t = Vector3::Dot(ap, ab) / std::max(1e-6f, Vector3::Dot(ab, ab));
    if (t <= 1) {
      i = k;
      break;
    }
    i = k + 1;
  }
  if (i + 1 >= m.size()) return m.back();
  const Vector3 a = m[i], b = m[i + 1];
  const Vector3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
  float along =
      std::clamp(Vector3::Dot(ap, ab) / std::max(1e-6f, ab.magnitude()), 0.0f, ab.magnitude()) +
      ahead;
  for (size_t k = i; k + 1 < m.size(); ++k) {
    const Vector3 s{m[k + 1].x - m[k].x, 0, m[k + 1].z - m[k].z};
    const float len = s.magnitude();
    if (along <= len) return m[k] + s * (along / std::max(1e-6f, len));
    along -= len;
  }
  return m.back();
}

// Names of what stands around the car (for the blocked report): props and stations.
std::string Obstacles(platform::Physics& physics, Vector3 at) {
  std::map<std::string, int> seen;
  for (platform::Collider* c : physics.OverlapSphere(at, 6)) {
    std::string n = c->gameObject().name;
    for (Transform* p = c->transform().parent(); p; p = p->parent())
      if (p->gameObject().name == "GasStation") n = "GasStation";
    if (n.find("Cactus") != std::string::npos) n = "Cactus";
    if (n.find("Cliff") != std::string::npos) n = "Cliff";
    if (n == "Cactus" || n == "Cliff" || n == "GasStation") ++seen[n];
  }
  std::string out;
  for (const auto& [k, v] : seen) out += (out.empty() ? "" : ",") + k;
  return out.empty() ? "other" : out;
}

void BM_Drive(benchmark::State& state) {
  const double wantedKm = static_cast<double>(state.range(0));
  for (auto _ : state) {
    bench::DataDir dir("drive");
    Engine engine(EngineOptions{2024, true});
    std::string error;
    if (!bench::SetUpGameScene(engine, dir.path, 2024, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    auto* car = engine.FindFirstObjectOfType<CarEnterExit>();
    auto* input = engine.Get<platform::InputFeed>();
    auto* physics = engine.Get<platform::Physics>();
    if (!car || !input || !physics) {
      state.SkipWithError("the game scene has no car, input or physics");
      return;
    }
    auto* vc = car->gameObject().GetComponent<platform::VehicleController>();
    auto* oil = car->gameObject().GetComponent<OilSystems>();
    engine.RunFrames(5, kFrame);
    // In (when the game starts on foot), then the engine, as the player would.
    if (car->playerObject && car->playerObject->activeSelf())
      car->EnterCar(car->playerObject.get());
    if (!vc->engineRunning() && !vc->engineStarting()) car->StartStopEngine();
    engine.RunFrames(static_cast<int>(std::ceil((vc->startDelay + 0.3f) / kFrame)), kFrame);
    if (!vc->engineRunning() || !vc->canControl) {
      state.SkipWithError("the car did not start");
      return;
    }
    auto* road = engine.FindFirstObjectOfType<RoadGenerator>();
    Transform& body = car->transform();

    // Room for every frame, written once before the drive so that the recording's own pages
    // are resident from the start and do not count as the game's growth.
    const auto room = static_cast<size_t>(wantedKm * 36 * 60 * 1.2 + 5000);
    std::vector<double> frames(room), cpuFrames(room);
    frames.clear();
    cpuFrames.clear();
    double km = 0, nextTopUp = 0;
    // Memory every half kilometre from the first kilometre on.
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(wantedKm * 2.4) + 100);
    double nextSample = 1;
    float stuck = 0;
    int skip = 0, blocked = 0;
    std::map<std::string, int> blockers;
    Vector3 last = DrawnPosition(body), lastStep{};
    bool haveStep = false;
    long uneven = 0, motionFrames = 0;
    size_t lastPhase = 0;
    size_t nearest = 0, markers = road->GetRoadMarkers().size();
    Vector3 front = road->GetRoadMarkers().front();
    while (km < wantedKm) {
      const auto& m = road->GetRoadMarkers();
      const Vector3 p = body.position(), f = body.forward();
      // The nearest marker among the few around the last one: the winding road may come back
      // across itself, and the driver keeps to the new stretch. Markers inserted at the start
      // move the rest up.
      if (m.size() > 0 && !(m.front() == front)) {
        nearest += m.size() - markers;
        front = m.front();
      }
      markers = m.size();
      nearest = std::min(nearest, m.size() - 1);
      const size_t from = nearest > 2 ? nearest - 2 : 0, upto = std::min(m.size(), nearest + 5);
      for (size_t k = from; k < upto; ++k)
        if (Vector3::HorizontalDistance(m[k], p) < Vector3::HorizontalDistance(m[nearest], p))
          nearest = k;
      Vector3 to = LookAhead(m, nearest, p, 14) - p;
      to = Vector3{to.x, 0, to.z}.normalized();
      input->SetAxis(platform::Axes::Steer, std::clamp(3 * (f.z * to.x - f.x * to.z), -1.0f, 1.0f));
      input->SetAxis(platform::Axes::Throttle, vc->speed() < kCruiseKmh ? 1.0f : 0.0f);
      if (km >= nextTopUp) {
        vc->fuelLevel = vc->fuelTankCapacity;
        if (oil) oil->currentOilLevel = oil->maxOilLevel;
        nextTopUp = km + 0.5;
      }

      const size_t objectsBefore = engine.objectCount();
      const size_t sectionsBefore = road->mainRoad ? road->mainRoad->chunkCount() : 0;
      const size_t releasedBefore = road->mainRoad ? road->mainRoad->releasedCount() : 0;
      const size_t markersBefore = road->GetRoadMarkers().size();
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = ThreadCpuMs();
      engine.Tick(kFrame);
      const double cpu = ThreadCpuMs() - c0;
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

      const Vector3 now = body.position();
      km += Vector3::HorizontalDistance(now, p) / 1000.0;
      if (skip > 0) {
        --skip;
      } else {
        frames.push_back(ms);
        cpuFrames.push_back(cpu);
        if (cpu > 4 && std::getenv("MM_DRIVE_DEBUG"))
          std::fprintf(stderr,
                       "slow frame at %.2f km: %.2f ms of processor time; objects %zu -> %zu, "
                       "road sections %zu -> %zu, released %zu -> %zu, markers %zu -> %zu\n",
                       km, cpu, objectsBefore, engine.objectCount(), sectionsBefore,
                       road->mainRoad->chunkCount(), releasedBefore,
                       road->mainRoad->releasedCount(), markersBefore,
                       road->GetRoadMarkers().size());
        const Vector3 drawn = DrawnPosition(body);
        const Vector3 step = drawn - last;
        // Only while cruising: one fixed step's travel at the car's speed.
        const float stepTravel = vc->speed() / 3.6f * engine.time().fixedDeltaTime;
        if (haveStep && vc->speed() > 0.8f * kCruiseKmh) {
          ++motionFrames;
          if ((step - lastStep).magnitude() > 0.25f * stepTravel) ++uneven;
        }
        lastStep = step;
        haveStep = true;
      }
      last = DrawnPosition(body);
      if (std::getenv("MM_DRIVE_DEBUG") && engine.time().frameCount % 3000 == 0)
        std::fprintf(stderr,
                     "%.2f km: nearest %zu of %zu, %.1f m off, %.0f km/h, %ld KiB, %ld KiB in use, "
                     "%zu objects\n",
                     km, nearest, m.size(), Vector3::HorizontalDistance(m[nearest], now),
                     vc->speed(), bench::ResidentKiB(), HeapKiB(), engine.objectCount());
      if (std::getenv("MM_DRIVE_DEBUG") && nearest % 64 == 32 && nearest != lastPhase) {
        lastPhase = nearest;
        const auto mi = ::mallinfo2();
        std::fprintf(stderr,
                     "phase at %.2f km: %ld KiB in use, %zu KiB free in the heap's %zu KiB, "
                     "%ld KiB resident, %zu objects, road %zu sections (%zu KiB), %zu released, "
                     "%zu log lines\n",
                     km, HeapKiB(), mi.fordblks / 1024, mi.arena / 1024, bench::ResidentKiB(),
                     engine.objectCount(), road->mainRoad->chunkCount(),
                     road->mainRoad->memoryBytes() / 1024, road->mainRoad->releasedCount(),
                     engine.log().lines().size());
      }
      if (km >= nextSample) {
        samples.push_back({km, bench::ResidentKiB(), HeapKiB()});
        nextSample = km + 0.5;
      }

      // Blocked: put the car back on the road two markers on, facing along it.
      stuck = vc->speed() < 10 ? stuck + kFrame : 0;
      if (stuck > 3) {
        ++blocked;
        ++blockers[Obstacles(*physics, now)];
        if (std::getenv("MM_DRIVE_DEBUG"))
          std::fprintf(stderr, "blocked at %.2f km, nearest %zu of %zu by %s\n", km, nearest,
                       road->GetRoadMarkers().size(), Obstacles(*physics, now).c_str());
        const auto& mk = road->GetRoadMarkers();
        const size_t a = std::min(nearest + 2, mk.size() - 2);
        Vector3 dir = mk[a + 1] - mk[a];
        dir = Vector3{dir.x, 0, dir.z}.normalized();
        body.SetPosition(mk[a] + Vector3(0, 0.6f, 0));
        body.SetRotation(Quaternion::LookRotation(dir, Vector3::up()));
        if (auto* rb = car->gameObject().GetComponent<platform::Rigidbody>()) {
          rb->SetVelocity(dir * (kCruiseKmh / 3.6f));
          rb->SetAngularVelocity(Vector3::zero());
        }
        stuck = 0;
        skip = 120;
        haveStep = false;
      }
    }
    samples.push_back({km, bench::ResidentKiB(), HeapKiB()});
    const double halfway = wantedKm / 2;

    const double measuredKm = std::max(1e-9, km);
    long over4 = 0;
    for (double ms : frames) over4 += ms > 4 ? 1 : 0;
    long cpuOver4 = 0;
    for (double ms : cpuFrames) cpuOver4 += ms > 4 ? 1 : 0;
    state.counters["cpuMedianMs"] = Percentile(cpuFrames, 0.5);
    state.counters["cpuP99Ms"] = Percentile(cpuFrames, 0.99);
    state.counters["cpuWorstMs"] =
        cpuFrames.empty() ? 0 : *std::max_element(cpuFrames.begin(), cpuFrames.end());
    state.counters["cpuOver4msPerKm"] = static_cast<double>(cpuOver4) / measuredKm;
    state.counters["km"] = km;
    state.counters["medianMs"] = Percentile(frames, 0.5);
    state.counters["p99Ms"] = Percentile(frames, 0.99);
    state.counters["worstMs"] =
        frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["over4msPerKm"] = static_cast<double>(over4) / measuredKm;
    // Growth per km between the first sample (at 1 km) and the end, and over the last half,
    // from the end points and as the slope of a line through every sample (which a high or low
    // moment at either end does not tip); the peaks of each half show whether it levels off.
    const Growth all = GrowthOf(samples, 0), lastHalf = GrowthOf(samples, halfway);
    state.counters["residentKiBPerKm"] = all.residentKiBPerKm;
    state.counters["residentFitKiBPerKm"] = all.residentFitKiBPerKm;
    state.counters["lastHalfKiBPerKm"] = lastHalf.residentKiBPerKm;
    state.counters["lastHalfFitKiBPerKm"] = lastHalf.residentFitKiBPerKm;
    state.counters["heapFitKiBPerKm"] = all.heapFitKiBPerKm;
    state.counters["lastHalfHeapFitKiBPerKm"] = lastHalf.heapFitKiBPerKm;
    state.counters["firstHalfPeakMiB"] = PeakMiB(samples, 0, halfway);
    state.counters["lastHalfPeakMiB"] = PeakMiB(samples, halfway, 1e30);
    state.counters["residentMiB"] =
        samples.empty() ? 0 : static_cast<double>(samples.back().residentKiB) / 1024.0;
    state.counters["objects"] = static_cast<double>(engine.objectCount());
    state.counters["colliders"] =
        static_cast<double>(engine.FindObjectsOfType<platform::Collider>().size());
    state.counters["roadSections"] =
        road->mainRoad ? static_cast<double>(road->mainRoad->chunkCount()) : 0;
    state.counters["markers"] = static_cast<double>(road->GetRoadMarkers().size());
    state.counters["blocked"] = blocked;
    state.counters["unevenFramePct"] =
        motionFrames ? 100.0 * static_cast<double>(uneven) / static_cast<double>(motionFrames) : 0;
    std::string who;
    for (const auto& [k, v] : blockers) who += k + "=" + std::to_string(v) + " ";
    if (!who.empty()) state.SetLabel("blocked by " + who);
  }
}

BENCHMARK(BM_Drive)->Name("Drive")->Arg(10)->Arg(100)->Arg(300)->Iterations(1)->Unit(
    benchmark::kSecond);

}  // namespace
}  // namespace mm
