#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace mm {

class Engine;
class GameObject;
class Transform;

// A named, reusable description of an object tree. `build` fills a fresh root object
// (already named after the template); it may add children and create other templates
// under it. Objects of a template lie in no scene until the tree is created.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
};
using TemplateRef = std::shared_ptr<const Template>;

class Scene {
 public:
  Scene(Engine& e, std::string name) : engine_(e), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  Engine& engine() const { return engine_; }
  const std::vector<GameObject*>& rootObjects() const { return roots_; }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Transform;
  friend class Engine;
  void AddRoot(GameObject* o);
  void RemoveRoot(GameObject* o);
  Engine& engine_;
  std::string name_;
  bool loaded_ = false;
  std::vector<GameObject*> roots_;
};

// Collects a scene's build steps. Objects made in a step lie in the scene being loaded and
// are created (their OnCreate runs) only when the scene is activated.
class SceneBuild {
 public:
  SceneBuild(Engine& e, Scene& s) : engine_(e), scene_(s) {}
  Engine& engine() const { return engine_; }
  Scene& scene() const { return scene_; }
  // Adds a step; an asynchronous load runs one step per frame.
  void Step(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // A root object of the scene being built.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);

 private:
  friend class SceneManager;
  Engine& engine_;
  Scene& scene_;
  std::vector<std::function<void()>> steps_;
};

using SceneBuilder = std::function<void(SceneBuild&)>;

// An asynchronous scene load. Progress runs from 0 up to just under 0.9 while the scene is
// built; once every step has run it reads kReadyProgress, which compares >= 0.9 whether the
// caller writes 0.9 or 0.9f, and with activation held back it stays there; once allowed,
// the scene replaces every open scene and progress becomes 1.
class AsyncLoad {
 public:
  // The smallest float that is not below 0.9 (0.9f itself lies just under it).
  static constexpr float kReadyProgress = 0.90000004f;
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<SceneBuild> build_;
  size_t nextStep_ = 0;
  float progress_ = 0;
  bool done_ = false;
  bool started_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& e);
  ~SceneManager();

  // Registration order is the build order; the first scene is the start-up scene.
  void Register(std::string name, SceneBuilder builder);
  bool Has(const std::string& name) const;
  const std::vector<std::string>& buildOrder() const { return order_; }

  // Single-mode load over several frames. Null when no scene has that name.
  std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
  // Builds and activates a scene now. Not for use inside a frame (tests, start-up, tools).
  bool LoadSceneImmediate(const std::string& name);

  Scene& activeScene() const { return *active_; }
  // True while a load is queued or building (also while one is held before activation).
  bool loading() const { return !loads_.empty(); }
  std::vector<Scene*> loadedScenes() const;
  // Called by the engine at the start of each frame: steps pending loads.
  void StepLoads();
  // Tears every scene down (engine shutdown).
  void UnloadAll();

 private:
  void Activate(AsyncLoad& load);
  Engine& engine_;
  std::vector<std::string> order_;
  std::vector<std::pair<std::string, SceneBuilder>> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  std::vector<std::shared_ptr<AsyncLoad>> loads_;
};

}  // namespace mm
