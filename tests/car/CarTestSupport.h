#pragma once
// Helpers for the car tests: a store that counts its writes and saves, a flat ground, and a
// car on it whose settings a test may change before the car comes alive.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "platform/Physics.h"
#include "platform/Store.h"
#include "platform/Vehicle.h"

namespace mm::test {

// Keeps values in memory and records every float write and every save.
class CountingStore : public Service, public platform::Store {
 public:
  struct Write {
    std::string key;
    float value;
  };

  bool HasKey(std::string_view key) const override { return values_.count(std::string(key)) > 0; }
  float GetFloat(std::string_view key, float def) const override {
    auto it = values_.find(std::string(key));
    return it == values_.end() || it->second.isInt ? def : it->second.f;
  }
  void SetFloat(std::string_view key, float value) override {
    values_[std::string(key)] = {false, value, 0};
    writes.push_back({std::string(key), value});
    ++unsaved;
  }
  int GetInt(std::string_view key, int def) const override {
    auto it = values_.find(std::string(key));
    return it == values_.end() || !it->second.isInt ? def : it->second.i;
  }
  void SetInt(std::string_view key, int value) override {
    values_[std::string(key)] = {true, 0, value};
    ++unsaved;
  }
  std::string GetString(std::string_view, std::string_view def) const override {
    return std::string(def);
  }
  void SetString(std::string_view, std::string_view) override {}
  void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  void DeleteAll() override { values_.clear(); }
  bool Save() override {
    ++saves;
    unsaved = 0;
    return true;
  }

  // Float writes of one key, in order.
  std::vector<float> WritesOf(std::string_view key) const {
    std::vector<float> out;
    for (auto& w : writes)
      if (w.key == key) out.push_back(w.value);
    return out;
  }

  std::vector<Write> writes;
  int saves = 0;
  int unsaved = 0;  // writes since the last save

 private:
  struct Value {
    bool isInt;
    float f;
    int i;
  };
  std::map<std::string, Value> values_;
};

inline CountingStore& InstallCountingStore(Engine& e) {
  return e.AddService<platform::Store>(std::make_unique<CountingStore>());
}

// A flat, static box whose top face lies at height 0.
inline GameObject& MakeGround(Engine& e, float halfSize = 5000) {
  GameObject& g = e.CreateObject("Ground");
  g.AddComponent<platform::BoxCollider>(Vector3{0, -1, 0}, Vector3{2 * halfSize, 2, 2 * halfSize});
  return g;
}

// The car's root object with its vehicle controller, built inactive so that a test can set
// fields and add components before it comes alive (Activate).
struct CarRig {
  GameObject* car = nullptr;
  platform::VehicleController* vc = nullptr;

  explicit CarRig(Engine& e, Vector3 position = {0, 0.6f, 0}) {
    car = &e.CreateObject("Car");
    car->tag = "Car";
    car->layer = Layers::Vehicle;
    car->SetActive(false);
    car->transform().SetPosition(position);
    car->AddComponent<platform::BoxCollider>(Vector3{0, 0.4f, 0}, Vector3{1.7f, 0.8f, 4.0f});
    vc = &car->AddComponent<platform::VehicleController>();
    vc->useFuelConsumption = false;
  }
  template <class T>
  T& Add() {
    return car->AddComponent<T>();
  }
  void Activate() { car->SetActive(true); }
};

}  // namespace mm::test
