#pragma once
// The soak's player: random but seeded input, fed each frame through the same services the
// desktop's keyboard, mouse and touch feed (input axes and buttons, taps on the screen).
//
// It taps every kind of shown on-screen control, found through the UI service's draw list
// (so controls added later are covered without naming them), presses keys, drives the car
// along the road (steering back toward it when far off), gets out, walks about and gets
// back in. Where the game offers nothing to get out of a dead end (a dry tank with no
// canister near, a car stuck on its roof) it stands in as the player would, by refuelling
// or by getting in through the car's own entry call; such help is counted.
//
// Its draws come from its own generator, seeded from the run's seed, so that the game's
// draws from engine().random() follow the same order as in an unattended run.
#include <cstdint>
#include <random>
#include <string>

#include "core/Math.h"
#include "core/Ref.h"
#include "platform/Ui.h"

namespace mm {
class Engine;
namespace platform {
class InputFeed;
}
}  // namespace mm

namespace mm::soak {

struct DriverCounts {
  long long taps = 0;           // taps and holds on on-screen controls
  long long missedTaps = 0;     // taps on a known control that something else took
  long long keyPresses = 0;     // "Use", "Jump", "Pause"
  long long engineStarts = 0;   // engine-button presses that found the engine stopped
  long long exits = 0;          // times the player was seen to leave the car
  long long entries = 0;        // times the player was seen to get in
  long long helpedEntries = 0;  // entries made through the car's entry call
  long long refuels = 0;        // dry tanks refilled by the driver
  long long unpauses = 0;       // long pauses ended by the driver
  double drivenSeconds = 0;     // seconds in the car with the engine running
  double walkedSeconds = 0;     // seconds on foot
  double offRoadSeconds = 0;    // seconds driving more than kOffRoad from the road
};

class SoakDriver {
 public:
  explicit SoakDriver(std::uint64_t seed);

  // Called between frames: looks at the game as it stands and feeds the next frame's input.
  void Step(Engine& engine, float dt);
  // Lets go of everything held (before the engine goes away).
  void Release(Engine& engine);

  const DriverCounts& counts() const { return counts_; }

 private:
  enum class Mode { Drive, Walk, Return, Buttons };

  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  bool Chance(float p) { return Uniform(0, 1) < p; }
  void PickMode(bool inCar);
  void TapSomething(Engine& engine);
  void Covered();
  void HoldPointer(Engine& engine, float dt);
  void PressKeys(platform::InputFeed& input, float dt, bool inCar);
  void Drive(Engine& engine, platform::InputFeed& input, float dt);
  void Walk(Engine& engine, platform::InputFeed& input, float dt, bool toCar);

  std::mt19937_64 rng_;
  DriverCounts counts_;
  Mode mode_ = Mode::Drive;
  float modeLeft_ = 0;       // seconds before the next mode is picked
  float tapLeft_ = 0;        // seconds before the next tap in the Buttons mode
  float engineTapLeft_ = 0;  // seconds before the next press of the engine button
  float keyLeft_ = 0;        // seconds before the next key press
  float steerNoise_ = 0, noiseLeft_ = 0;
  float targetSpeed_ = 80;
  float stuckFor_ = 0, reverseLeft_ = 0;
  float pausedFor_ = 0;
  float returnFor_ = 0, nearFor_ = 0, useLeft_ = 0, pitchDown_ = 0;
  float walkTurn_ = 0;
  bool wasInCar_ = true;
  bool sawCar_ = false;
  // A pointer held on a control for a while (pedals, sticks, sliders, long presses).
  Ref<platform::Selectable> held_;
  Vector2 holdAt_, holdDrag_;
  float holdLeft_ = 0, holdTotal_ = 0;
  std::string heldKey_;
};

// Farther than this from the road's centre line counts as off the road, metres.
inline constexpr float kOffRoad = 8.0f;

}  // namespace mm::soak
