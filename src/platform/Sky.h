#pragma once
// The dynamic sky: a day clock and the colours and sun it gives the renderer.
//
//   auto* sky = engine().FindFirstObjectOfType<platform::SkyCore>();
//   float h = sky->timeline();          // 0..24
//   sky->SetTimeline(h + 1);
//   int hh = sky->hour(), mm = sky->minute();
//
// The timeline advances with scaled game time in the sky service's Update (after every
// component's Update): a full day of 24 hours takes `dayLength` minutes, and a paused game
// holds it. It wraps to 0 when it passes 24; exactly 24 stays 24 until it moves on.
#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace mm::platform {

class Light;

class SkyCore : public Component {
 public:
  // Per-object settings.
  float timelineStart = 8;   // hours, the timeline when the component is created
  float dayLength = 24;      // minutes of game time per 24 hours; 0 or less stops the clock
  bool progressTime = true;  // false holds the clock (the setter still moves it)
  float sunriseHour = 6;     // the sun crosses the horizon going up
  float sunsetHour = 18;     // and going down
  float sunTilt = 30;        // degrees the sun's path leans south of the zenith
  float sunAzimuth = 90;     // compass direction (degrees from +z toward +x) of sunrise
  Gradient zenithGradient;   // sky overhead over the day (0 = hour 0, 1 = hour 24)
  Gradient horizonGradient;  // sky at the horizon
  Gradient sunGradient;      // sunlight colour
  Gradient ambientGradient;  // ambient light
  float maxSunIntensity = 1.2f;
  // A directional light the sky points along the sunlight and tints; optional.
  Ref<Light> sunLight;
  // Also writes the ambient colour into the renderer's scene settings each frame.
  bool driveAmbient = true;

  SkyCore();

  // Hours, 0..24.
  float timeline() const { return timeline_; }
  // Moves the clock. Values outside 0..24 wrap into it (24 itself is kept); not-a-number
  // is ignored.
  void SetTimeline(float hours);

  // Time of day in hours 0..24: the timeline.
  float timeOfDay() const { return timeline_; }
  // The clock: hour 0..23 and minute 0..59 of the time of day, rounded to the nearest
  // second first so 7.0833 reads 07:05. 24 reads 00:00.
  int hour() const;
  int minute() const;

  // Unit vector from the ground toward the sun (below the horizon at night).
  Vector3 sunDirection() const;
  // Direction the sunlight travels (minus sunDirection).
  Vector3 lightDirection() const { return -sunDirection(); }
  Color sunColor() const;
  float sunIntensity() const;  // 0 at night, up to maxSunIntensity at noon
  Color zenithColor() const;
  Color horizonColor() const;
  Color ambientColor() const;
  bool isDay() const;

  // Moves the clock by `dt` seconds of game time, then updates the sun light and ambient.
  // Called by the sky service.
  void Advance(float dt);
  // Points and tints `sunLight` and writes the ambient colour for the current time.
  void ApplyLighting();

 protected:
  // Engine: once, when the object first lies active in a loaded scene; sets the timeline
  // to timelineStart.
  void OnCreate() override;
  // Engine: on enable/disable; joins and leaves the sky service's list.
  void OnEnable() override;
  void OnDisable() override;

 private:
  float timeline_ = 8;
  bool timelineSet_ = false;  // set before creation: keep it over timelineStart
  int TotalSeconds() const;
};

// The sky service.
class Sky {
 public:
  virtual ~Sky() = default;
  // The first enabled sky core, or null (used by displays that have none of their own).
  virtual SkyCore* main() const = 0;
  // For SkyCore: enabled cores advance each frame.
  virtual void Add(SkyCore* s) = 0;
  virtual void Remove(SkyCore* s) = 0;
};

}  // namespace mm::platform
