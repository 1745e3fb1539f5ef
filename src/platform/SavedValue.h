#pragma once
// A value that survives between runs: floats read from and written to the settings store
// through its interface, and the base of a component that keeps one such value.
#include <optional>
#include <string_view>

#include "core/Component.h"

namespace mm {

// The float stored under `key`; nothing when the engine has no store, the key is absent or
// holds another type, or the value is not a finite number (a damaged store must not poison
// a level).
std::optional<float> LoadStoredFloat(const Engine& engine, std::string_view key);

// Writes `value` under `key` and saves the store at once; nothing without a store.
void SaveStoredFloat(const Engine& engine, std::string_view key, float value);

// Base of a component whose value is kept under one key: the component loads it when it is
// created, counts time toward a save every `saveInterval` seconds, and its value is saved
// as well when the component stops running (its scene unloads, it is put away) and at quit,
// so nothing since the last periodic save is lost. What is saved, and whether there is
// anything to save, is the component's own SaveValue.
class SavedValue : public Component {
 public:
  float saveTimer() const { return saveTimer_; }

 protected:
  SavedValue(std::string_view key, float saveInterval) : key_(key), saveInterval_(saveInterval) {}

  // The stored value, as LoadStoredFloat reads it.
  std::optional<float> LoadValue() const;
  // Writes `value` under the key and saves the store.
  void StoreValue(float value) const;
  // Adds `dt` to the save timer; once it reaches the interval, saves and starts again from 0
  // (the time beyond the interval is dropped).
  void CountSaveTime(float dt);
  // Saves the value now; called at each save, periodic or final.
  virtual void SaveValue() = 0;

  // Engine, when the component stops running: saves, unless the game is quitting (then
  // OnApplicationQuit has saved a moment ago).
  void OnDisable() override;
  // Engine, at quit: keeps the value the player leaves with.
  void OnApplicationQuit() override;

 private:
  std::string_view key_;
  float saveInterval_;
  float saveTimer_ = 0;
};

}  // namespace mm
