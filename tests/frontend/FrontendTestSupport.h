#pragma once
// Helpers for the front-end tests: a store that counts writes and saves, an advertising
// service whose ready report the test schedules, and a journal both can write to.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Engine.h"
#include "platform/Ads.h"
#include "platform/Store.h"

namespace mm::test {

// Values in memory; every write and save is counted.
class CountingStore : public Service, public platform::Store {
 public:
  bool HasKey(std::string_view key) const override { return values_.count(std::string(key)) > 0; }
  float GetFloat(std::string_view key, float def) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return def;
    const float* f = std::get_if<float>(&it->second);
    return f ? *f : def;
  }
  void SetFloat(std::string_view key, float value) override {
    values_[std::string(key)] = value;
    ++writes;
  }
  int GetInt(std::string_view key, int def) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return def;
    const int* i = std::get_if<int>(&it->second);
    return i ? *i : def;
  }
  void SetInt(std::string_view key, int value) override {
    values_[std::string(key)] = value;
    ++writes;
  }
  std::string GetString(std::string_view, std::string_view def) const override {
    return std::string(def);
  }
  void SetString(std::string_view, std::string_view) override { ++writes; }
  void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  void DeleteAll() override {
    values_.clear();
    ++deleteAlls;
  }
  bool Save() override {
    ++saves;
    return true;
  }
  size_t size() const { return values_.size(); }

  int writes = 0;
  int saves = 0;
  int deleteAlls = 0;

 private:
  std::map<std::string, std::variant<float, int>> values_;
};

inline CountingStore& InstallCountingStore(Engine& e) {
  return e.AddService<platform::Store>(std::make_unique<CountingStore>());
}

// An advertising service that reports ready when the test says: during Initialize itself,
// after `readyAfter` seconds of real time, or never. Every call goes into `journal`.
class ScriptedAds : public Service, public platform::Ads {
 public:
  enum class Ready { DuringInitialize, After, Never };
  ScriptedAds(Engine& e, std::vector<std::string>& j) : engine_(e), journal(j) {}

  Ready ready = Ready::Never;
  float readyAfter = 0;
  std::string lastKey;
  int lastTypes = 0;
  int loaded = 0;  // ad types loaded (the test sets it)
  int shows = 0;

  void Initialize(std::string_view appKey, int adTypes) override {
    journal.push_back("initialize");
    lastKey = appKey;
    lastTypes = adTypes;
    started_ = true;
    if (ready == Ready::DuringInitialize) Report();
  }
  bool IsInitialized() const override { return initialized_; }
  int AddInitializedHandler(std::function<void()> h, const Object* owner) override {
    handlers_.push_back(
        {std::move(h), owner ? owner->lifeToken() : std::weak_ptr<LifeToken>{}, owner != nullptr});
    return static_cast<int>(handlers_.size());
  }
  void RemoveInitializedHandler(int) override {}
  void Preload(int adTypes) override { journal.push_back("preload " + std::to_string(adTypes)); }
  bool IsLoaded(int adTypes) const override { return (loaded & adTypes) != 0; }
  bool Show(int style) override {
    if (!(loaded & style)) return false;
    ++shows;
    loaded &= ~style;
    return true;
  }
  bool IsShowing() const override { return false; }

  // Reports ready now, to every handler whose owner is alive (a late report, for tests).
  void Report() {
    initialized_ = true;
    journal.push_back("ready");
    for (auto& h : handlers_) {
      if (h.hasOwner) {
        auto tok = h.owner.lock();
        if (!tok || !tok->alive) continue;
      }
      h.fn();
    }
  }
  // Engine, each frame: counts real time toward a scheduled report.
  void Update(float) override {
    clock_ += engine_.time().unscaledDeltaTime;
    if (started_ && !initialized_ && ready == Ready::After && clock_ + 1e-5 >= readyAfter) Report();
  }

 private:
  struct Handler {
    std::function<void()> fn;
    std::weak_ptr<LifeToken> owner;
    bool hasOwner;
  };
  Engine& engine_;

 public:
  std::vector<std::string>& journal;

 private:
  std::vector<Handler> handlers_;
  double clock_ = 0;
  bool started_ = false;
  bool initialized_ = false;
};

}  // namespace mm::test
