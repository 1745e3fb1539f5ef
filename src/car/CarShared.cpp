#include "car/CarShared.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "platform/Store.h"
#include "platform/Ui.h"

namespace mm::car {

void ShowGauge(float ratio, platform::Image* fill, platform::Graphic* lamp, Transform* needle,
               float fullAngle, float emptyAngle, Color normal, Color warning) {
  if (fill) fill->fillAmount = ratio;
  if (lamp) lamp->color = ratio < kLowLevelRatio ? warning : normal;
  if (needle) {
    Vector3 e = needle->localEulerAngles();
    float angle = emptyAngle + Clamp01(ratio) * (fullAngle - emptyAngle);
    needle->SetLocalEulerAngles({angle, e.y, e.z});
  }
}

std::optional<float> LoadStoredFloat(const Engine& engine, std::string_view key) {
  const auto* store = engine.Get<platform::Store>();
  if (!store || !store->HasKey(key)) return std::nullopt;
  // A key of another type reads as the NaN default and is skipped like a damaged value.
  float v = store->GetFloat(key, std::nanf(""));
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

void SaveStoredFloat(const Engine& engine, std::string_view key, float value) {
  auto* store = engine.Get<platform::Store>();
  if (!store) return;
  store->SetFloat(key, value);
  store->Save();
}

std::string DistanceLabel(float kilometres) {
  // + 0.0 turns a rounded -0 into 0.
  double whole = RoundHalfEven(static_cast<double>(kilometres)) + 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0fKM", whole);
  return buf;
}

}  // namespace mm::car
