/*
 * Counts down in unscaled time while keeping a warning panel on screen, and creates that service
 * only when the store gives a reason its save was unreadable.
 */
#include "scenes/StoreNotice.h"

#include <memory>

#include "engine/services/ui/UiBuild.h"
#include "platform/Store.h"
#include "platform/Ui.h"

namespace mm {

StoreNotice::StoreNotice(Engine& engine, std::string text)
    : engine_(engine), text_(std::move(text)) {}

void StoreNotice::Update(float /*dt*/) {
  if (left_ <= 0) return;
  // Real time: a paused game still shows it for as long.
  left_ -= engine_.time().unscaledDeltaTime;
  // Expiry is handled before creation, so the frame that uses up the time removes the panel and
  // can't build a new one.
  if (left_ <= 0) {
    if (object_) engine_.Destroy(object_.get());
    object_ = nullptr;
    return;
  }
  // A scene change that destroys the panel empties the reference, so a later update builds
  // another; while no scene is loaded, the countdown still runs.
  if (object_ || engine_.scenes().loadedScenes().empty()) return;
  GameObject& root = engine_.CreateObject("Store Notice");
  root.layer = Layers::UI;
  ui::MakeCanvas(root, 1000);  // over every screen of the game
  GameObject& panel = ui::Child(root, "Panel", {0.5f, 1}, {0, -16}, {900, 64}, {0.5f, 1});
  ui::AddPanel(panel, {0.35f, 0.08f, 0.05f, 0.9f}).raycastTarget = false;
  ui::AddLabel(ui::StretchedChild(panel, "Text", 12, 4, 12, 4), text_, 18,
               platform::TextAnchor::MiddleCenter, Color::white());
  object_ = &root;
}

void InstallStoreNoticeIfNeeded(Engine& engine) {
  auto* store = engine.Get<platform::Store>();
  if (!store || store->unreadableReason().empty()) return;
  engine.AddService<StoreNotice>(std::make_unique<StoreNotice>(
      engine, "Saved progress could not be read (" + store->unreadableReason() +
                  "). Playing with default settings; nothing is saved this time."));
}

}  // namespace mm
