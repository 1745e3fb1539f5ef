#pragma once
// A notice on screen for a few seconds after start-up when the saved progress could not be
// read: the player learns that this run starts from defaults and saves nothing, instead of
// finding their kilometres gone. It stays through scene changes (start-up, menu, game)
// until its time is up, and takes no taps.
#include <string>

#include "core/Engine.h"
#include "core/Ref.h"

namespace mm {

class StoreNotice : public Service {
 public:
  static constexpr float kShowSeconds = 12;

  StoreNotice(Engine& engine, std::string text);
  const std::string& text() const { return text_; }
  bool showing() const { return static_cast<bool>(object_); }

  // Engine, each frame: puts the notice into the active scene while its time lasts.
  void Update(float dt) override;

 private:
  Engine& engine_;
  std::string text_;
  float left_ = kShowSeconds;
  Ref<GameObject> object_;
};

// Adds the notice when the store could not read its file; nothing otherwise.
void InstallStoreNoticeIfNeeded(Engine& engine);

}  // namespace mm
