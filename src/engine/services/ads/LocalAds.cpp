/*
 * Simulates adverts with a clock and a few bit masks. Initialize only sets a due time; Update
 * advances the clock, raises initialized_, runs the handlers and settles due requests, so nothing
 * loads until frames run. Preload queues a request, Update turns it into a bit in loaded_ or drops
 * it, and Show spends that bit and builds the panel. The working order is therefore Initialize,
 * the initialised event, Preload, a wait, then Show.
 */
#include "engine/services/ads/LocalAds.h"

#include <algorithm>
#include <chrono>

#include "engine/services/ui/UiBuild.h"
#include "platform/Ui.h"

namespace mm {

namespace {
// Zero stands for a style with no advert type, and Show refuses it.
int TypeOfStyle(int showStyle) {
  if (showStyle == platform::ShowStyle::Interstitial) return platform::AdType::Interstitial;
  if (showStyle == platform::ShowStyle::RewardedVideo) return platform::AdType::RewardedVideo;
  return 0;
}
constexpr int kKnownTypes = platform::AdType::Interstitial | platform::AdType::RewardedVideo;
}  // namespace

LocalAds::LocalAds(Engine& engine, AdsSettings settings)
    : engine_(engine),
      settings_(settings),
      rng_(settings.seeded ? settings.seed
                           : static_cast<std::uint64_t>(
                                 std::chrono::steady_clock::now().time_since_epoch().count())) {
  // The draw in Update lies in [0, 1) and is compared with <, so a rate of 0 never fills and 1
  // always does.
  settings_.fillRate = std::clamp(settings_.fillRate, 0.0f, 1.0f);
  settings_.initDelay = std::max(0.0f, settings_.initDelay);
  settings_.fillDelay = std::max(0.0f, settings_.fillDelay);
}

LocalAds::~LocalAds() = default;

void LocalAds::Initialize(std::string_view appKey, int adTypes) {
  if (initStarted_) return;
  // The key itself is never kept, logged or shown; the simulated network only needs one.
  if (appKey.empty()) {
    // Returning before initStarted_ is set leaves a later call with a key free to start.
    engine_.log().Error("Ads: no application key; adverts stay off");
    return;
  }
  initStarted_ = true;
  adTypes_ = adTypes & kKnownTypes;
  initDue_ = clock_ + settings_.initDelay;
}

int LocalAds::AddInitializedHandler(std::function<void()> handler, const Object* owner) {
  // hasOwner is kept apart because an expired weak pointer looks like one never set; without it,
  // ownerless handlers would be dropped as dead.
  Handler h{nextHandlerId_++, std::move(handler), {}, owner != nullptr};
  if (owner) h.owner = owner->lifeToken();
  handlers_.push_back(std::move(h));
  return handlers_.back().id;
}

void LocalAds::RemoveInitializedHandler(int id) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                 [id](const Handler& h) { return h.id == id; }),
                  handlers_.end());
}

void LocalAds::Preload(int adTypes) {
  if (!initialized_) return;
  for (int type : {platform::AdType::Interstitial, platform::AdType::RewardedVideo}) {
    // Together with the pending check, this allows one waiting request and one loaded advert per
    // type; repeated calls do not stack.
    if (!(adTypes & type) || !(adTypes_ & type) || (loaded_ & type)) continue;
    bool pending = std::any_of(requests_.begin(), requests_.end(),
                               [type](const Request& r) { return r.adType == type; });
    if (!pending) requests_.push_back({type, clock_ + settings_.fillDelay});
  }
}

bool LocalAds::IsLoaded(int adTypes) const {
  return (loaded_ & adTypes) != 0;
}

bool LocalAds::IsShowing() const {
  return panel_.get() != nullptr;
}

bool LocalAds::Show(int showStyle) {
  int type = TypeOfStyle(showStyle);
  if (!type || !(loaded_ & type) || IsShowing()) return false;
  // One load pays for one showing, so the next needs a new Preload.
  loaded_ &= ~type;
  ++shown_;
  BuildPanel(type);
  return true;
}

void LocalAds::CloseAdvert() {
  if (GameObject* p = panel_.get()) engine_.Destroy(p);
  // Clearing the reference makes IsShowing false at once, whenever Destroy takes effect.
  panel_.reset();
}

void LocalAds::BuildPanel(int adType) {
  using namespace platform;
  GameObject& root = engine_.CreateObject("Advertisement");
  root.layer = Layers::UI;
  ui::MakeCanvas(root, 30000);                            // above every game canvas
  ui::AddPanel(root, Color(0.04f, 0.04f, 0.06f, 0.97f));  // takes every tap meant for below
  ui::AddLabel(ui::StretchedChild(root, "Title", 80, 200, 80, 200),
               adType == AdType::RewardedVideo ? "Rewarded video" : "Advertisement", 64);
  Button& close = ui::AddButton(ui::Child(root, "Close", {1, 1}, {-60, -60}, {80, 80}), "X",
                                Color(0.85f, 0.85f, 0.85f, 1), 48);
  close.onClick.AddListener([this] { CloseAdvert(); });
  panel_ = &root;
}

void LocalAds::Update(float) {
  clock_ += engine_.time().unscaledDeltaTime;
  // The small tolerance absorbs rounding in the summed frame times, which could otherwise delay
  // the event by a frame.
  if (initStarted_ && !initialized_ && clock_ + 1e-5 >= initDue_) {
    initialized_ = true;
    // Handlers run from a copy, since one may add or remove handlers; initialized_ is already
    // true, so they can call Preload directly.
    auto handlers = handlers_;
    for (auto& h : handlers) {
      if (h.hasOwner) {
        auto tok = h.owner.lock();
        if (!tok || !tok->alive) continue;
      }
      if (h.fn) h.fn();
    }
  }
  // Handlers of destroyed owners go.
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                 [](const Handler& h) {
                                   if (!h.hasOwner) return false;
                                   auto tok = h.owner.lock();
                                   return !tok || !tok->alive;
                                 }),
                  handlers_.end());
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  for (auto it = requests_.begin(); it != requests_.end();) {
    if (clock_ + 1e-5 < it->due) {
      ++it;
      continue;
    }
    // At a rate of 0.9 a draw of 0.42 loads the type and 0.95 does not. Either way the request
    // goes, so an unfilled one needs another Preload.
    if (draw(rng_) < settings_.fillRate) loaded_ |= it->adType;
    it = requests_.erase(it);
  }
}

LocalAds& InstallAds(Engine& engine, AdsSettings settings) {
  auto& a = engine.AddService<platform::Ads>(std::make_unique<LocalAds>(engine, settings));
  engine.AlsoProvide<LocalAds>(&a);
  return a;
}

}  // namespace mm
