#include "tools/soak/SoakDriver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <vector>

#include "car/CarEnterExit.h"
#include "core/Engine.h"
#include "platform/Input.h"
#include "platform/Vehicle.h"
#include "player/PlayerRaycast.h"
#include "world/RoadGenerator.h"

namespace mm::soak {

namespace {

constexpr int kPointer = 9;  // the driver's own finger, apart from the mouse's and the touches'

float Clamp(float v, float lo, float hi) {
  return std::max(lo, std::min(hi, v));
}

// Horizontal angle (radians, positive to the right) from `forward` to `to`.
float AngleRight(Vector3 forward, Vector3 to) {
  float ahead = forward.x * to.x + forward.z * to.z;
  float side = forward.z * to.x - forward.x * to.z;
  return std::atan2(side, ahead);
}

float Flat(Vector3 a, Vector3 b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A point `ahead` metres further along the road than the point of it nearest to `p`, and how
// far `p` lies from the road. Travel is toward the newer markers.
bool RoadTarget(const RoadGenerator& road, Vector3 p, float ahead, Vector3& target,
                float& offRoad) {
  const std::deque<Vector3>& m = road.GetRoadMarkers();
  if (m.size() < 2) return false;
  const int n = static_cast<int>(m.size());
  int i = road.FindNearestMarker(p).index;
  if (i < 0) return false;
  // The nearest point on the two segments around the nearest marker.
  int seg = std::min(i, n - 2);
  float bestT = 0, best = 1e30f;
  for (int s = std::max(0, i - 1); s <= std::min(i, n - 2); ++s) {
    Vector3 a = m[static_cast<size_t>(s)], b = m[static_cast<size_t>(s) + 1];
    float dx = b.x - a.x, dz = b.z - a.z;
    float len2 = dx * dx + dz * dz;
    float t = len2 > 0 ? Clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0, 1) : 0;
    Vector3 q{a.x + dx * t, a.y, a.z + dz * t};
    float d = Flat(p, q);
    if (d < best) {
      best = d;
      seg = s;
      bestT = t;
    }
  }
  offRoad = best;
  // Walk on along the line.
  float left = ahead;
  Vector3 a = m[static_cast<size_t>(seg)], b = m[static_cast<size_t>(seg) + 1];
  Vector3 at{a.x + (b.x - a.x) * bestT, a.y, a.z + (b.z - a.z) * bestT};
  for (int s = seg; s < n - 1; ++s) {
    Vector3 to = m[static_cast<size_t>(s) + 1];
    float d = Flat(at, to);
    if (d >= left) {
      float f = d > 0 ? left / d : 0;
      target = {at.x + (to.x - at.x) * f, at.y, at.z + (to.z - at.z) * f};
      return true;
    }
    left -= d;
    at = to;
  }
  target = m.back();
  return true;
}

struct Candidate {
  platform::Selectable* selectable;
  platform::UiRect rect;
};

// Every shown control a tap could reach now, once each, with the rectangle drawn for it.
std::vector<Candidate> ShownControls(const platform::Ui& ui) {
  std::vector<Candidate> out;
  for (const platform::UiDrawItem& item : ui.DrawList()) {
    if (item.rect.width < 1 || item.rect.height < 1) continue;
    platform::Selectable* s = ui.SelectableAt(item.rect.center());
    if (!s || !s->IsInteractable()) continue;
    bool known = false;
    for (const Candidate& c : out) known = known || c.selectable == s;
    if (known) continue;
    // The control's own rectangle: the item found may be a larger one (a panel) whose
    // centre happens to lie on it.
    auto* r = s->gameObject().GetComponent<platform::RectTransform>();
    out.push_back({s, r ? r->rect() : item.rect});
  }
  return out;
}

// The control's label, upper-cased: the text on it or on its children.
std::string LabelOf(const platform::Selectable& s) {
  std::string out;
  for (const platform::Text* t : s.gameObject().GetComponentsInChildren<platform::Text>())
    out += t->text + " ";
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

Vector2 RectCenterOf(const platform::Selectable& s) {
  auto* r = s.gameObject().GetComponent<platform::RectTransform>();
  return r ? r->rect().center() : Vector2{};
}

}  // namespace

SoakDriver::SoakDriver(std::uint64_t seed) : rng_(seed ^ 0x9E3779B97F4A7C15ull) {}

void SoakDriver::Release(Engine& engine) {
  if (auto* input = engine.Get<platform::InputFeed>()) {
    input->ClearFeeder(this);
    if (!heldKey_.empty()) input->SetButton(heldKey_, false);
  }
  if (held_)
    if (auto* ui = engine.Get<platform::Ui>()) ui->PointerUp(kPointer, holdAt_ + holdDrag_);
  held_ = nullptr;
  holdLeft_ = 0;
  heldKey_.clear();
}

void SoakDriver::PickMode(bool inCar) {
  float r = Uniform(0, 1);
  if (inCar) {
    if (r < 0.7f) {
      mode_ = Mode::Drive;
      modeLeft_ = Uniform(60, 240);
    } else if (r < 0.82f) {
      mode_ = Mode::Walk;
      modeLeft_ = Uniform(8, 40);
    } else {
      mode_ = Mode::Buttons;
      modeLeft_ = Uniform(4, 20);
    }
  } else {
    if (r < 0.6f) {
      mode_ = Mode::Return;
      modeLeft_ = Uniform(20, 60);
    } else if (r < 0.85f) {
      mode_ = Mode::Walk;
      modeLeft_ = Uniform(5, 30);
    } else {
      mode_ = Mode::Buttons;
      modeLeft_ = Uniform(4, 15);
    }
  }
  targetSpeed_ = Uniform(30, 130);
  returnFor_ = 0;
  nearFor_ = 0;
  pitchDown_ = 0;
  tapLeft_ = 0;
}

void SoakDriver::Covered() {
  // Something lies over the controls (a lose panel, a menu): tap what is shown for a while.
  ++counts_.missedTaps;
  mode_ = Mode::Buttons;
  modeLeft_ = Uniform(3, 8);
}

void SoakDriver::TapSomething(Engine& engine) {
  auto* ui = engine.Get<platform::Ui>();
  if (!ui || held_) return;
  std::vector<Candidate> shown = ShownControls(*ui);
  if (shown.empty()) return;
  const Candidate& c = shown[std::uniform_int_distribution<size_t>(0, shown.size() - 1)(rng_)];
  // A player seldom quits: a control labelled so is passed over most of the time, or the
  // soak would spend its hours starting the game rather than playing it.
  if (LabelOf(*c.selectable).find("QUIT") != std::string::npos && !Chance(0.1f)) return;
  Vector2 at{c.rect.x + c.rect.width * Uniform(0.3f, 0.7f),
             c.rect.y + c.rect.height * Uniform(0.3f, 0.7f)};
  if (ui->SelectableAt(at) != c.selectable) at = c.rect.center();  // partly covered
  ++counts_.taps;
  if (Chance(0.35f)) {
    // A press held and dragged: pedals feed while held, sticks and pads follow the drag.
    held_ = c.selectable;
    holdAt_ = at;
    holdDrag_ = {Uniform(-0.5f, 0.5f) * c.rect.width, Uniform(-0.5f, 0.5f) * c.rect.height};
    holdLeft_ = Uniform(0.1f, 2.0f);
    holdTotal_ = holdLeft_;
    ui->PointerDown(kPointer, at);
  } else {
    ui->Tap(at);
  }
}

void SoakDriver::HoldPointer(Engine& engine, float dt) {
  if (holdLeft_ <= 0) return;
  auto* ui = engine.Get<platform::Ui>();
  if (!ui) return;
  holdLeft_ -= dt;
  float f = holdTotal_ > 0 ? Clamp(1 - holdLeft_ / holdTotal_, 0, 1) : 1;
  Vector2 p = holdAt_ + holdDrag_ * f;
  if (holdLeft_ > 0 && held_) {
    ui->PointerMove(kPointer, p);
  } else {
    ui->PointerUp(kPointer, holdAt_ + holdDrag_);
    held_ = nullptr;
    holdLeft_ = 0;
  }
}

void SoakDriver::PressKeys(platform::InputFeed& input, float dt, bool inCar) {
  if (!heldKey_.empty()) {
    input.SetButton(heldKey_, false);
    heldKey_.clear();
  }
  keyLeft_ -= dt;
  if (keyLeft_ > 0) return;
  keyLeft_ = Uniform(2, 20);
  float r = Uniform(0, 1);
  // Pause is pressed seldom: a pause stops the clock the soak is measured in. In the car
  // "Use" is the way out, so it is pressed less there, or the car would hardly be driven.
  const float use = inCar ? 0.08f : 0.36f;
  heldKey_ = r < 0.96f - use ? "Jump" : r < 0.96f ? "Use" : "Pause";
  input.SetButton(heldKey_, true);
  ++counts_.keyPresses;
}

void SoakDriver::Drive(Engine& engine, platform::InputFeed& input, float dt) {
  auto* car = engine.FindFirstObjectOfType<CarEnterExit>();
  auto* vc = car ? car->gameObject().GetComponent<platform::VehicleController>() : nullptr;
  auto* ui = engine.Get<platform::Ui>();
  if (!vc || !ui) return;
  if (!vc->engineRunning() && !vc->engineStarting()) {
    input.SetAxisFeed(this, platform::Axes::Throttle, 0);
    input.SetAxisFeed(this, platform::Axes::Brake, 1);
    if (vc->useFuelConsumption && vc->fuelLevel <= 0.01f) {
      // No canister to hand on the road: refill as a canister would.
      vc->fuelLevel = vc->fuelTankCapacity;
      ++counts_.refuels;
    }
    engineTapLeft_ -= dt;
    if (engineTapLeft_ <= 0 && car->startStopEngine && car->startStopEngine->IsInteractable()) {
      engineTapLeft_ = Uniform(0.5f, 2.5f);
      if (!ui->Tap(RectCenterOf(*car->startStopEngine))) Covered();
      ++counts_.engineStarts;
      ++counts_.taps;
    }
    return;
  }
  if (vc->engineRunning()) counts_.drivenSeconds += dt;
  const Transform& t = car->transform();
  Vector3 pos = t.position(), fwd = t.forward();
  float steer = 0;
  float speed = vc->forwardSpeed();
  float goal = targetSpeed_;
  if (auto* road = engine.FindFirstObjectOfType<RoadGenerator>()) {
    Vector3 target;
    float off = 0;
    if (RoadTarget(*road, pos, 12 + std::fabs(speed) * 0.25f, target, off)) {
      float angle = AngleRight(fwd, target - pos);
      steer = angle / 0.35f;
      if (off > kOffRoad) {
        counts_.offRoadSeconds += dt;
        goal = std::min(goal, 40.0f);
      }
      if (std::fabs(angle) > 0.6f) goal = std::min(goal, 25.0f);
    }
  }
  noiseLeft_ -= dt;
  if (noiseLeft_ <= 0) {
    noiseLeft_ = Uniform(0.5f, 3);
    steerNoise_ = Chance(0.3f) ? Uniform(-0.6f, 0.6f) : 0;
  }
  float throttle = speed < goal ? 1.0f : 0.0f;
  float brake = speed > goal + 15 ? 0.6f : 0.0f;
  // Pushing and getting nowhere: back off for a moment, steering the other way.
  if (reverseLeft_ > 0) {
    reverseLeft_ -= dt;
    throttle = 0;
    brake = 1;
    steer = -steer;
  } else if (throttle > 0 && std::fabs(speed) < 2) {
    stuckFor_ += dt;
    if (stuckFor_ > 4) {
      stuckFor_ = 0;
      reverseLeft_ = Uniform(1.5f, 3);
    }
  } else {
    stuckFor_ = 0;
  }
  input.SetAxisFeed(this, platform::Axes::Steer, Clamp(steer + steerNoise_, -1, 1));
  input.SetAxisFeed(this, platform::Axes::Throttle, throttle);
  input.SetAxisFeed(this, platform::Axes::Brake, brake);
  input.SetAxisFeed(this, platform::Axes::Handbrake, Chance(0.002f) ? 1.0f : 0.0f);
  input.SetAxisFeed(this, platform::Axes::Horizontal, 0);
  input.SetAxisFeed(this, platform::Axes::Vertical, 0);
}

void SoakDriver::Walk(Engine& engine, platform::InputFeed& input, float dt, bool toCar) {
  auto* car = engine.FindFirstObjectOfType<CarEnterExit>();
  if (!car || !car->playerObject) return;
  counts_.walkedSeconds += dt;
  input.SetAxisFeed(this, platform::Axes::Throttle, 0);
  input.SetAxisFeed(this, platform::Axes::Brake, 0);
  input.SetAxisFeed(this, platform::Axes::Steer, 0);
  const Transform& body = car->playerObject->transform();
  Vector3 pos = body.position();
  if (toCar) {
    Vector3 to = car->transform().position() - pos;
    float angle = AngleRight(body.forward(), to) * kRad2Deg;
    float dist = Flat(car->transform().position(), pos);
    // Close by, look down a little so the aim falls on the car's body, not over its roof.
    float pitch = 0;
    if (dist < 6 && pitchDown_ < 15) {
      pitch = -0.5f;
      pitchDown_ += 0.5f;
    }
    input.AddLookDelta({Clamp(angle, -6, 6), pitch});
    input.SetAxisFeed(this, platform::Axes::Vertical, dist > 3.0f ? 1.0f : 0.0f);
    input.SetAxisFeed(this, platform::Axes::Horizontal, 0);
    returnFor_ += dt;
    useLeft_ -= dt;
    if (dist < 5) nearFor_ += dt;
    if (dist < 5 && useLeft_ <= 0 && heldKey_.empty()) {
      useLeft_ = Uniform(0.4f, 0.8f);
      // Something in the hand keeps the car's door shut: put it down first.
      auto* hands = engine.FindFirstObjectOfType<PlayerRaycast>();
      auto* ui = engine.Get<platform::Ui>();
      if (hands && hands->currentTakenObject && hands->DropButton &&
          hands->DropButton->IsInteractable() && ui) {
        if (!ui->Tap(RectCenterOf(*hands->DropButton))) Covered();
        ++counts_.taps;
      } else {
        heldKey_ = "Use";
        input.SetButton(heldKey_, true);
        ++counts_.keyPresses;
      }
    }
    if (returnFor_ > 40 || nearFor_ > 6) {
      // Nothing on foot got the player in (the ray missed, or no way in): get in as the
      // use button would.
      car->EnterCar(car->playerObject.get());
      ++counts_.helpedEntries;
      returnFor_ = 0;
      nearFor_ = 0;
    }
    return;
  }
  noiseLeft_ -= dt;
  if (noiseLeft_ <= 0) {
    noiseLeft_ = Uniform(0.5f, 4);
    walkTurn_ = Uniform(-60, 60);
    input.SetAxisFeed(this, platform::Axes::Vertical, Uniform(-0.3f, 1));
    input.SetAxisFeed(this, platform::Axes::Horizontal, Chance(0.3f) ? Uniform(-1, 1) : 0);
  }
  input.AddLookDelta({walkTurn_ * dt, Uniform(-20, 20) * dt});
}

void SoakDriver::Step(Engine& engine, float dt) {
  auto* input = engine.Get<platform::InputFeed>();
  if (!input) return;
  HoldPointer(engine, dt);

  // A long pause stops the soak's clock: after a while the pause key, then the clock itself
  // is let go, as a player gives up on a menu that will not go away.
  if (engine.timeScale() == 0) {
    pausedFor_ += dt;
    tapLeft_ -= dt;
    if (tapLeft_ <= 0) {
      tapLeft_ = Uniform(0.3f, 1.5f);
      TapSomething(engine);
    }
    if (pausedFor_ > 60) {
      engine.SetTimeScale(1);
      ++counts_.unpauses;
      pausedFor_ = 0;
    } else if (pausedFor_ > 30 && heldKey_.empty() && Chance(0.02f)) {
      heldKey_ = "Pause";
      input->SetButton(heldKey_, true);
      ++counts_.keyPresses;
      return;
    }
    PressKeys(*input, dt, false);
    return;
  }
  pausedFor_ = 0;

  auto* car = engine.FindFirstObjectOfType<CarEnterExit>();
  if (!car || !car->carUI) {
    // Not in the game (start-up, menu, loading): taps on whatever is shown move it on.
    sawCar_ = false;
    input->ClearFeeder(this);
    tapLeft_ -= dt;
    if (tapLeft_ <= 0) {
      tapLeft_ = Uniform(0.3f, 2.0f);
      TapSomething(engine);
    }
    return;
  }
  const bool inCar = car->carUI->activeInHierarchy();
  if (sawCar_ && inCar != wasInCar_) ++(inCar ? counts_.entries : counts_.exits);
  wasInCar_ = inCar;
  sawCar_ = true;

  modeLeft_ -= dt;
  if (modeLeft_ <= 0) PickMode(inCar);
  PressKeys(*input, dt, inCar);
  switch (mode_) {
    case Mode::Drive:
      if (!inCar) {
        mode_ = Mode::Return;
        returnFor_ = 0;
        nearFor_ = 0;
        pitchDown_ = 0;
        break;
      }
      Drive(engine, *input, dt);
      break;
    case Mode::Walk:
      if (inCar) {
        tapLeft_ -= dt;
        if (tapLeft_ <= 0 && car->exitCar && car->exitCar->IsInteractable()) {
          tapLeft_ = Uniform(0.5f, 2);
          if (auto* ui = engine.Get<platform::Ui>())
            if (!ui->Tap(RectCenterOf(*car->exitCar))) Covered();
          ++counts_.taps;
        }
        Drive(engine, *input, dt);
        break;
      }
      Walk(engine, *input, dt, false);
      break;
    case Mode::Return:
      if (inCar) {
        mode_ = Mode::Drive;
        break;
      }
      Walk(engine, *input, dt, true);
      break;
    case Mode::Buttons:
      tapLeft_ -= dt;
      if (tapLeft_ <= 0) {
        tapLeft_ = Uniform(0.15f, 1.0f);
        TapSomething(engine);
      }
      if (inCar)
        Drive(engine, *input, dt);
      else
        Walk(engine, *input, dt, false);
      break;
  }
}

}  // namespace mm::soak
