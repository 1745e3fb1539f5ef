/*
 * Runs a clock in hours and derives the sky from it: gradient colours, the sun's direction and
 * strength. Advance moves the clock and ApplyLighting then pushes the results to the light and the
 * ambient colour. The getters compute from timeline_ on each call, so they follow SetTimeline at
 * once, while the light waits for the next Advance.
 */
#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"

namespace mm::platform {

namespace {

// Into 0..24; 24 itself stays (a sleep from 16 lands on 24, not 0).
float WrapHours(float h) {
  if (h >= 0 && h <= 24) return h;
  // fmod keeps the sign, so -3 stays -3 and needs the added day to become 21; 30 becomes 6.
  float w = std::fmod(h, 24.0f);
  if (w < 0) w += 24;
  return w;
}

}  // namespace

SkyCore::SkyCore() {
  // A desert day: deep blue night, orange dawn and dusk, pale hot noon.
  const Color night{0.02f, 0.03f, 0.08f, 1}, nightH{0.05f, 0.06f, 0.12f, 1};
  const Color dawnZ{0.25f, 0.30f, 0.50f, 1}, dawnH{0.95f, 0.55f, 0.30f, 1};
  const Color dayZ{0.25f, 0.50f, 0.85f, 1}, dayH{0.78f, 0.82f, 0.85f, 1};
  // Keys are fractions of a day: 0.26 is about 6:14 and 0.74 about 17:46. In each gradient the
  // first and last colours match, so midnight shows no jump. The keys are fixed times and do not
  // move with sunriseHour or sunsetHour.
  zenithGradient.SetKeys({{0.0f, night},
                          {0.21f, night},
                          {0.26f, dawnZ},
                          {0.33f, dayZ},
                          {0.67f, dayZ},
                          {0.74f, dawnZ},
                          {0.79f, night},
                          {1.0f, night}});
  horizonGradient.SetKeys({{0.0f, nightH},
                           {0.21f, nightH},
                           {0.25f, dawnH},
                           {0.32f, dayH},
                           {0.68f, dayH},
                           {0.75f, dawnH},
                           {0.79f, nightH},
                           {1.0f, nightH}});
  sunGradient.SetKeys({{0.0f, {0.3f, 0.35f, 0.6f, 1}},
                       {0.24f, {1.0f, 0.45f, 0.2f, 1}},
                       {0.32f, {1.0f, 0.92f, 0.8f, 1}},
                       {0.68f, {1.0f, 0.92f, 0.8f, 1}},
                       {0.76f, {1.0f, 0.45f, 0.2f, 1}},
                       {1.0f, {0.3f, 0.35f, 0.6f, 1}}});
  ambientGradient.SetKeys({{0.0f, {0.06f, 0.07f, 0.12f, 1}},
                           {0.22f, {0.08f, 0.08f, 0.14f, 1}},
                           {0.28f, {0.40f, 0.32f, 0.28f, 1}},
                           {0.35f, {0.50f, 0.47f, 0.42f, 1}},
                           {0.65f, {0.50f, 0.47f, 0.42f, 1}},
                           {0.72f, {0.40f, 0.30f, 0.26f, 1}},
                           {0.78f, {0.08f, 0.08f, 0.14f, 1}},
                           {1.0f, {0.06f, 0.07f, 0.12f, 1}}});
}

void SkyCore::OnCreate() {
  // A time set through SetTimeline before creation wins over timelineStart.
  if (!timelineSet_) timeline_ = WrapHours(std::isnan(timelineStart) ? 0 : timelineStart);
  ApplyLighting();
}

void SkyCore::OnEnable() {
  if (auto* s = engine().Get<Sky>()) s->Add(this);
}

void SkyCore::OnDisable() {
  if (auto* s = engine().Get<Sky>()) s->Remove(this);
}

void SkyCore::SetTimeline(float hours) {
  if (std::isnan(hours) || std::isinf(hours)) return;
  timeline_ = WrapHours(hours);
  timelineSet_ = true;
}

void SkyCore::Advance(float dt) {
  if (progressTime && dayLength > 0 && dt > 0) {
    // dayLength is in minutes per full day: at 10, a dt of 0.5 s moves the clock 0.5 * 24 / 600 =
    // 0.02 hours.
    timeline_ += dt * 24.0f / (dayLength * 60.0f);
    if (timeline_ >= 24) timeline_ = std::fmod(timeline_, 24.0f);
  }
  // Runs even when the clock stands still, so a SetTimeline or a changed setting still reaches the
  // light.
  ApplyLighting();
}

int SkyCore::TotalSeconds() const {
  // Rounding to whole seconds before splitting keeps float error out of the display: 7.9999 hours
  // is 28799.64 s, rounds to 28800 and reads 8:00, not 7:59. A timeline of 24 reads 0:00.
  long s = std::lround(static_cast<double>(timeline_) * 3600.0);
  s %= 86400;
  if (s < 0) s += 86400;
  return static_cast<int>(s);
}

int SkyCore::hour() const {
  return TotalSeconds() / 3600;
}

int SkyCore::minute() const {
  return TotalSeconds() % 3600 / 60;
}

Vector3 SkyCore::sunDirection() const {
  const float rise = std::clamp(sunriseHour, 0.0f, 24.0f);
  // The clamp keeps both span and 24 - span above zero, as each is a divisor below. With sunrise 6
  // and sunset 18, 9:00 gives since 3 and an angle of a quarter of pi; midnight gives since 18 and
  // 1.5 pi, the lowest point.
  float span = std::clamp(sunsetHour - rise, 0.1f, 23.9f);
  float since = timeline_ - rise;
  if (since < 0) since += 24;
  // Half a turn over the day, the other half under the ground at night.
  float angle = since <= span ? since / span * kPi : kPi + (since - span) / (24 - span) * kPi;
  const float az = sunAzimuth * kDeg2Rad;
  const Vector3 east{std::sin(az), 0, std::cos(az)};
  const Vector3 side = Vector3::Cross(Vector3::up(), east);
  const float tilt = sunTilt * kDeg2Rad;
  // noon is up leaned sideways by the tilt. It stays at right angles to east, so the sum below
  // traces a circle from east through noon.
  const Vector3 noon = (Vector3::up() * std::cos(tilt) + side * std::sin(tilt)).normalized();
  return (east * std::cos(angle) + noon * std::sin(angle)).normalized();
}

bool SkyCore::isDay() const {
  return sunDirection().y > 0;
}

// Full strength comes at y = 0.2, about 11.5 degrees up; y = 0.1 gives half, and below the horizon
// it is zero.
float SkyCore::sunIntensity() const {
  // Fades in over the first few degrees above the horizon.
  return maxSunIntensity * Clamp01(sunDirection().y / 0.2f);
}

Color SkyCore::sunColor() const {
  return sunGradient.Evaluate(timeline_ / 24);
}
Color SkyCore::zenithColor() const {
  return zenithGradient.Evaluate(timeline_ / 24);
}
Color SkyCore::horizonColor() const {
  return horizonGradient.Evaluate(timeline_ / 24);
}
Color SkyCore::ambientColor() const {
  return ambientGradient.Evaluate(timeline_ / 24);
}

void SkyCore::ApplyLighting() {
  if (Light* l = sunLight.get()) {
    l->transform().SetRotation(Quaternion::LookRotation(lightDirection()));
    l->color = sunColor();
    l->intensity = sunIntensity();
  }
  if (driveAmbient)
    if (auto* r = engine().Get<Rendering>()) r->renderSettings().ambientColor = ambientColor();
}

}  // namespace mm::platform
