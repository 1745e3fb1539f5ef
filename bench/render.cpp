// The renderer on the real game scene at 1280x720, per quality level, uncapped: a hidden
// window (run it under Xvfb for software GL), the car driven along the road by the same
// simple driver each time, so every run and every build draws the same camera path.
//
// Each level: the scene loaded afresh with the same seed, `kWarmup` frames to settle, then
// `kFrames` whole frames timed (game step, scene and screen drawn, picture presented).
// Counters: median and mean frame time, the frames per second of the median, and the median
// processor time of a frame over all the process's threads (steadier on a busy machine).
//
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "car/CarEnterExit.h"
#include "core/Engine.h"
#include "desktop/DesktopApp.h"
#include "platform/Input.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "scenes/GameSetup.h"
#include "support/RoadDriver.h"
#include "world/RoadGenerator.h"

namespace mm {
namespace {

constexpr int kWarmup = 90;
constexpr int kFrames = 240;
constexpr float kDt = 1.0f / 60;

// Processor time of the whole process, software rasteriser's threads included: on a shared
// machine the wall clock also counts the time other programs held the processors.
double ProcessCpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Steer for the road a marker ahead; keep near 90 km/h.
void Drive(Engine& e, CarEnterExit& car, platform::VehicleController& vc, RoadGenerator& road) {
  if (auto* input = e.Get<platform::InputFeed>())
    test::DriveAlongRoad(*input, car.transform(), vc, road.GetRoadMarkers(), 90);
}

void BM_Render(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    bench::DataDir dir("render");
    Engine engine(EngineOptions{99, true});
    std::string error;
    if (!bench::SetUpGameScene(engine, dir.path, 99, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    engine.Get<platform::Rendering>()->SetQualityLevel(level);
    engine.SetTargetFrameRate(-1);
    desktop::DesktopApp app;
    desktop::DesktopConfig cfg;
    cfg.width = 1280;
    cfg.height = 720;
    cfg.hidden = true;
    cfg.audio = false;
    if (app.Init(engine, cfg, error) != desktop::InitResult::Ok) {
      state.SkipWithError(("no window: " + error).c_str());
      return;
    }
    auto* car = engine.FindFirstObjectOfType<CarEnterExit>();
    auto* road = engine.FindFirstObjectOfType<RoadGenerator>();
    if (!car || !road) {
      state.SkipWithError("the game scene has no car or road");
      return;
    }
    auto& vc = *car->gameObject().GetComponent<platform::VehicleController>();
    if (car->playerObject && car->playerObject->activeSelf())
      car->EnterCar(car->playerObject.get());
    if (!vc.engineRunning() && !vc.engineStarting()) car->StartStopEngine();

    std::vector<double> ms, cpu;
    for (int i = 0; i < kWarmup + kFrames; ++i) {
      Drive(engine, *car, vc, *road);
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = ProcessCpuMs();
      app.Frame(kDt);
      const double c = ProcessCpuMs() - c0;
      const double d =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (i >= kWarmup) {
        ms.push_back(d);
        cpu.push_back(c);
      }
    }
    if (const char* shot = std::getenv("MM_RENDER_SHOT")) {
      app.CaptureNextFrame();
      app.Frame(kDt);
      const std::string file = std::string(shot) + "-" + std::to_string(level) + ".png";
      std::string why;
      if (!app.lastCapture().SavePng(file, why)) std::fprintf(stderr, "%s\n", why.c_str());
    }
    app.Shutdown();
    double sum = 0;
    for (double d : ms) sum += d;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpuMedianMs"] = cpu[cpu.size() / 2];
    state.counters["medianMs"] = median;
    state.counters["meanMs"] = sum / static_cast<double>(ms.size());
    state.counters["fps"] = 1000.0 / median;
    state.counters["speedKmh"] = vc.speed();
    state.SetLabel(engine.Get<platform::Rendering>()->quality().name);
  }
}

BENCHMARK(BM_Render)->Name("Render")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(
    benchmark::kSecond);

}  // namespace
}  // namespace mm
