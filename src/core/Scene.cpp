#include "core/Scene.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"

namespace mm {

void Scene::AddRoot(GameObject* o) {
  roots_.push_back(o);
}

void Scene::RemoveRoot(GameObject* o) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
}

GameObject& SceneBuild::CreateObject(std::string name, Transform* parent) {
  return engine_.CreateObject(std::move(name), parent, parent ? nullptr : &scene_);
}

SceneManager::SceneManager(Engine& e) : engine_(e) {
  // Until a scene is loaded, objects go into an empty, loaded scene.
  auto s = std::make_unique<Scene>(e, "Untitled");
  s->loaded_ = true;
  active_ = s.get();
  scenes_.push_back(std::move(s));
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, SceneBuilder builder) {
  order_.push_back(name);
  builders_.emplace_back(std::move(name), std::move(builder));
}

bool SceneManager::Has(const std::string& name) const {
  return std::any_of(builders_.begin(), builders_.end(),
                     [&](const auto& b) { return b.first == name; });
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s->loaded_) out.push_back(s.get());
  return out;
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  auto it = std::find_if(builders_.begin(), builders_.end(),
                         [&](const auto& b) { return b.first == name; });
  if (it == builders_.end()) return nullptr;
  auto load = std::make_shared<AsyncLoad>();
  load->name_ = name;
  load->scene_ = std::make_unique<Scene>(engine_, name);
  load->build_ = std::make_unique<SceneBuild>(engine_, *load->scene_);
  // Collecting the steps may already build objects; that counts as the first step. A
  // scene with no further steps is ready at once.
  it->second(*load->build_);
  load->progress_ = load->build_->steps_.empty() ? AsyncLoad::kReadyProgress : 0.0f;
  loads_.push_back(load);
  return load;
}

bool SceneManager::LoadSceneImmediate(const std::string& name) {
  auto load = LoadSceneAsync(name);
  if (!load) return false;
  loads_.erase(std::remove(loads_.begin(), loads_.end(), load), loads_.end());
  for (auto& step : load->build_->steps_) step();
  load->nextStep_ = load->build_->steps_.size();
  Activate(*load);
  return true;
}

void SceneManager::StepLoads() {
  // Loads run one after another, one build step per frame.
  if (loads_.empty()) return;
  auto load = loads_.front();
  auto& steps = load->build_->steps_;
  if (load->nextStep_ < steps.size()) {
    steps[load->nextStep_++]();
  }
  const size_t total = steps.size();
  // 0.9f * k / total rounds to just under 0.9 for some totals (3, 6, 9...), and a caller
  // waiting for 0.9 would wait forever: a finished build reads kReadyProgress exactly, and
  // an unfinished one stays below 0.9f.
  if (load->nextStep_ >= total) {
    load->progress_ = AsyncLoad::kReadyProgress;
  } else {
    const float share = 0.9f * static_cast<float>(load->nextStep_) / static_cast<float>(total);
    load->progress_ = std::min(share, std::nextafter(0.9f, 0.0f));
  }
  if (load->nextStep_ >= total && load->allowSceneActivation) {
    loads_.erase(loads_.begin());
    Activate(*load);
  }
}

void SceneManager::Activate(AsyncLoad& load) {
  // Single mode: every open scene goes, with its objects.
  std::vector<std::unique_ptr<Scene>> old;
  old.swap(scenes_);
  for (auto& s : old) {
    auto roots = s->roots_;
    for (GameObject* o : roots) engine_.DestroyImmediate(o);
    s->loaded_ = false;
  }
  Scene* s = load.scene_.get();
  scenes_.push_back(std::move(load.scene_));
  active_ = s;
  s->loaded_ = true;
  load.progress_ = 1.0f;
  load.done_ = true;
  auto roots = s->roots_;
  for (GameObject* o : roots) {
    Ref<GameObject> r(o);
    if (r) o->RefreshHierarchy();
  }
  // Old scenes' objects are gone; any late references to the scenes themselves die here.
  old.clear();
}

void SceneManager::UnloadAll() {
  for (auto& s : scenes_) {
    auto roots = s->roots_;
    for (GameObject* o : roots) engine_.DestroyImmediate(o);
    s->loaded_ = false;
  }
  for (auto& l : loads_) {
    if (l->scene_) {
      auto roots = l->scene_->roots_;
      for (GameObject* o : roots) engine_.DestroyImmediate(o);
    }
  }
  loads_.clear();
}

}  // namespace mm
