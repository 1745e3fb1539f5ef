/*
 * Keeps single floats in the settings store: LoadValue and StoreValue pass the component's key to
 * the free functions, while the timer, disabling and quit lead to SaveValue.
 */
#include "platform/SavedValue.h"

#include <cmath>

#include "core/Engine.h"
#include "platform/Store.h"

namespace mm {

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
  // Writes the whole store, so changes pending under other keys reach the disk too.
  store->Save();
}

std::optional<float> SavedValue::LoadValue() const {
  return LoadStoredFloat(engine(), key_);
}

void SavedValue::StoreValue(float value) const {
  SaveStoredFloat(engine(), key_, value);
}

void SavedValue::CountSaveTime(float dt) {
  saveTimer_ += dt;
  // One call saves at most once: with an interval of 5, a dt of 12 gives one save.
  if (saveTimer_ >= saveInterval_) {
    SaveValue();
    saveTimer_ = 0;
  }
}

void SavedValue::OnDisable() {
  // The timer keeps its count, so a re-enabled component resumes it.
  if (!engine().quitting()) SaveValue();
}

void SavedValue::OnApplicationQuit() {
  SaveValue();
}

}  // namespace mm
