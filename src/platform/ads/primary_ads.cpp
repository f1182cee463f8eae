/*
 * Plays the part of an ad network inside the process: the result of a load is decided when it is
 * asked for, from the start phase and a random draw, and handed over after the latency. A start
 * runs its callback on a worker thread and its phase change returns through the engine's bridge,
 * so loads can succeed only after that delivery. Ads and banners keep their state in shared blocks
 * that pending callbacks hold too and check before they touch the object. Full-screen ads go
 * through present() to the cover, whose end callback gives out the reward and the closed event.
 */
#include "platform/ads/primary_ads.h"

namespace ys::ads {

namespace detail {
// Held by the ad object and by the cover's end callback, so it outlives an ad that is deleted
// while on screen; owner is null from then on.
struct FullScreenState {
  std::string unit;
  std::string response;
  AdPhase phase = AdPhase::Loaded;
  FullScreenAd* owner = nullptr;
};
// A pending load holds this block too and may find the view gone: destroyed is set and owner is
// null by then.
struct BannerState {
  std::string unit;
  AdSize size;
  BannerPosition position;
  bool loaded = false;
  bool visible = false;
  bool destroyed = false;
  BannerView* owner = nullptr;
};
}  // namespace detail

using detail::AdPhase;

namespace {
// Set on the network's worker thread while it runs the start callback: what the callback hands
// to runOnNextFrame is delivered together with the start, so every run sees it at one frame.
thread_local std::vector<std::function<void()>>* tlStaging = nullptr;

PrimaryAdNetwork& network() { return Engine::current().system<PrimaryAdNetwork>(); }
}  // namespace

// ---- the network

PrimaryAdNetwork::PrimaryAdNetwork(Engine& engine)
    : engine_(engine), options_(NetworkOptions::read("primary")), mainThread_(std::this_thread::get_id()) {}

// The start thread works through raw pointers to this network and the bridge, so it has to end
// before the members go.
PrimaryAdNetwork::~PrimaryAdNetwork() {
  for (auto& w : workers_)
    if (w.joinable()) w.join();
}

// The random number is drawn last, so a load refused for its id or the phase does not shift the
// engine's random sequence. With a fill of 0.3 a draw of 0.29 gets an ad and a draw of 0.3 gets
// "No fill.".
std::optional<LoadAdError> PrimaryAdNetwork::loadOutcome(const std::string& unitId) {
  if (unitId.empty()) return LoadAdError{"Invalid ad unit id."};
  if (phase_ == Phase::Failed) return LoadAdError{"The network failed to start."};
  if (phase_ != Phase::Started) return LoadAdError{"The network has not started."};
  if (engine_.random().value() >= options_.fill) return LoadAdError{"No fill."};
  return std::nullopt;
}

void PrimaryAdNetwork::enqueueNextFrame(std::function<void()> action) { nextFrame_.push_back(std::move(action)); }

void PrimaryAdNetwork::input() {
  // Actions handed over during this pass wait for the next frame.
  auto run = std::move(nextFrame_);
  // A moved-from vector has no promised content, so it is emptied before new actions arrive.
  nextFrame_.clear();
  for (auto& a : run) Engine::guarded(nullptr, "primary ad network next-frame action", a);
}

// Banners are held weakly, so a view that has been deleted drops out here without having to
// unregister.
std::vector<VisibleBanner> PrimaryAdNetwork::visibleBanners() const {
  std::vector<VisibleBanner> out;
  for (auto& w : banners_)
    if (auto s = w.lock(); s && s->visible && !s->destroyed) out.push_back({s->unit, s->size, s->position});
  return out;
}

void PrimaryAds::initialize(std::function<void(InitializationStatus)> onComplete) {
  Engine& e = Engine::current();
  PrimaryAdNetwork& net = e.system<PrimaryAdNetwork>();
  recordCall("primary", "initialize", nullptr, {});
  // One start per run, as the secondary network has: a call while starting or started changes
  // nothing and its callback never runs. After a failed start the network may be asked again.
  if (net.phase_ == PrimaryAdNetwork::Phase::Starting || net.phase_ == PrimaryAdNetwork::Phase::Started) return;
  // Set before the thread exists, so that a second call made right after this one is turned away.
  net.phase_ = PrimaryAdNetwork::Phase::Starting;
  // Copied here so that the worker reads neither the options nor the phase.
  const bool fail = net.options_.initFail;
  // The due time is fixed now: a start asked for at 10.0 s with a latency of 0.5 is due at 10.5 s,
  // however fast the thread runs.
  ThreadBridge::Ticket ticket = e.bridge().expect(e.unscaledTime() + net.options_.latency);
  ThreadBridge* bridge = &e.bridge();
  PrimaryAdNetwork* self = &net;
  // The callback runs as soon as the thread does, while phase_ is still Starting; the latency
  // delays the phase change and the staged actions, not the callback itself.
  net.workers_.emplace_back([onComplete = std::move(onComplete), ticket, bridge, fail, self] {
    std::vector<std::function<void()>> staged;
    tlStaging = &staged;
    InitializationStatus status{!fail, fail ? "The network could not start." : "Started."};
    // An exception that left the thread function would end the process; caught here, it still lets
    // the delivery below happen.
    try {
      if (onComplete) onComplete(status);
    } catch (const std::exception& ex) {
      log::error("primary ad network: the start callback failed: {}", ex.what());
    } catch (...) {
      log::error("primary ad network: the start callback failed");
    }
    tlStaging = nullptr;
    bridge->deliver(ticket, [self, fail, staged = std::move(staged)]() mutable {
      self->phase_ = fail ? PrimaryAdNetwork::Phase::Failed : PrimaryAdNetwork::Phase::Started;
      // Queued after the phase change, so an action that loads an ad already finds the network
      // started.
      for (auto& a : staged) self->enqueueNextFrame(std::move(a));
    });
  });
}

// Takes one of three routes: staged when called inside the start callback, queued directly on the
// main thread, or posted through the bridge from anywhere else, because nextFrame_ has no lock.
void PrimaryAds::runOnNextFrame(std::function<void()> action) {
  if (tlStaging) {
    tlStaging->push_back(std::move(action));
    return;
  }
  Engine& e = Engine::current();
  if (PrimaryAdNetwork* net = e.findSystem<PrimaryAdNetwork>(); net && std::this_thread::get_id() == net->mainThread_) {
    net->enqueueNextFrame(std::move(action));
    return;
  }
  e.bridge().post([a = std::move(action)]() mutable { network().enqueueNextFrame(std::move(a)); });
}

// ---- full-screen ads

FullScreenAd::FullScreenAd(std::shared_ptr<detail::FullScreenState> state) : state_(std::move(state)) {
  state_->owner = this;
}

FullScreenAd::~FullScreenAd() {
  state_->owner = nullptr;
  state_->phase = AdPhase::Destroyed;
}

bool FullScreenAd::canShowAd() const { return state_->phase == AdPhase::Loaded; }
const std::string& FullScreenAd::unitId() const { return state_->unit; }
const std::string& FullScreenAd::responseInfo() const { return state_->response; }

// Does not take down a cover that is already up; it only makes the end callback return without
// events.
void FullScreenAd::destroy() {
  recordCall("primary", "destroy", "unit", state_->unit);
  state_->phase = AdPhase::Destroyed;
}

void FullScreenAd::present(const char* call, std::function<void()> onEarned) {
  recordCall("primary", call, "unit", state_->unit);
  if (!canShowAd()) {
    log::info("primary ad network: '{}' is not ready to show", state_->unit);
    return;
  }
  // The callback keeps its own reference to the state, since the ad may be deleted before the
  // cover closes.
  auto st = state_;
  bool shown = Engine::current().system<AdCover>().show(
      {"primary",
       st->unit,
       [st, onEarned = std::move(onEarned)](CoverEnd end) {
         if (st->phase == AdPhase::Destroyed) return;  // destroyed while on screen: no events
         st->phase = AdPhase::Shown;
         if (end == CoverEnd::Completed && onEarned) onEarned();
         // Checked again because the reward callback may itself have destroyed or deleted the ad.
         if (st->owner && st->phase != AdPhase::Destroyed) {
           auto closed = st->owner->onAdFullScreenContentClosed;  // the handler may delete the ad
           if (closed) closed();
         }
       },
       {}});
  // When another ad holds the screen the phase stays Loaded, so this ad can be shown later.
  if (shown) st->phase = AdPhase::Showing;
}

namespace {
// The error and the response text are fixed at the request, while the ad object is made only at
// delivery. A load asked for in frame 120 carries "primary-response-120" whenever it arrives.
template <class Ad, class Make>
void loadFullScreen(const char* call, const std::string& unitId,
                    std::function<void(std::unique_ptr<Ad>, std::optional<LoadAdError>)> callback, Make make) {
  PrimaryAdNetwork& net = network();
  recordCall("primary", call, "unit", unitId);
  std::optional<LoadAdError> err = net.loadOutcome(unitId);
  auto state = std::make_shared<detail::FullScreenState>();
  state->unit = unitId;
  state->response = fmt::format("primary-response-{}", Engine::current().frameCount());
  deliverLater(net.latency(), [callback = std::move(callback), err, state, make] {
    if (err)
      callback(nullptr, err);
    else
      callback(make(state), std::nullopt);
  });
}
}  // namespace

void InterstitialAd::load(const std::string& unitId, const AdRequest&, LoadCallback callback) {
  loadFullScreen<InterstitialAd>("loadInterstitial", unitId, std::move(callback), [](auto s) {
    // Plain new, because the inherited constructor is not public and std::make_unique could not
    // reach it.
    return std::unique_ptr<InterstitialAd>(new InterstitialAd(std::move(s)));
  });
}

void InterstitialAd::show() { present("showInterstitial", {}); }

void RewardedAd::load(const std::string& unitId, const AdRequest&, LoadCallback callback) {
  loadFullScreen<RewardedAd>("loadRewarded", unitId, std::move(callback),
                             [](auto s) { return std::unique_ptr<RewardedAd>(new RewardedAd(std::move(s))); });
}

void RewardedAd::show(std::function<void(Reward)> onUserEarnedReward) {
  present("showRewarded", [cb = std::move(onUserEarnedReward)] {
    if (cb) cb(Reward{});
  });
}

// ---- banners

BannerView::BannerView(std::string unitId, AdSize size, BannerPosition position)
    : state_(std::make_shared<detail::BannerState>()) {
  state_->unit = std::move(unitId);
  state_->size = size;
  state_->position = position;
  state_->owner = this;
  // Reads the id from the state, as the parameter was moved from above.
  recordCall("primary", "createBanner", "unit", state_->unit,
             {{"width", size.width}, {"height", size.height}, {"position", static_cast<int>(position)}});
  network().banners_.push_back(state_);
}

BannerView::~BannerView() {
  state_->owner = nullptr;
  state_->destroyed = true;
}

void BannerView::loadAd(const AdRequest&) {
  recordCall("primary", "loadBanner", "unit", state_->unit);
  std::optional<LoadAdError> err = network().loadOutcome(state_->unit);
  auto st = state_;
  deliverLater(network().options_.latency, [st, err] {
    if (st->destroyed) return;
    // A failed load leaves loaded and visible alone, so an ad from an earlier load stays on
    // screen.
    if (err) {
      if (st->owner && st->owner->onBannerAdLoadFailed) st->owner->onBannerAdLoadFailed(*err);
      return;
    }
    st->loaded = true;
    // Set even when hide() was called while the load was under way.
    st->visible = true;
    if (st->owner) {
      // Copied before the call, so a handler that deletes the view does not destroy the function
      // it is running in.
      auto loaded = st->owner->onBannerAdLoaded;
      if (loaded) loaded();
    }
  });
}

void BannerView::show() {
  recordCall("primary", "showBanner", "unit", state_->unit);
  if (state_->loaded && !state_->destroyed) state_->visible = true;
}

// loaded is kept, so show() can bring the banner back without another load.
void BannerView::hide() {
  recordCall("primary", "hideBanner", "unit", state_->unit);
  state_->visible = false;
}

void BannerView::destroy() {
  recordCall("primary", "destroyBanner", "unit", state_->unit);
  state_->destroyed = true;
  state_->visible = false;
}

bool BannerView::isLoaded() const { return state_->loaded; }
bool BannerView::isVisible() const { return state_->visible && !state_->destroyed; }
const std::string& BannerView::unitId() const { return state_->unit; }
AdSize BannerView::size() const { return state_->size; }
BannerPosition BannerView::position() const { return state_->position; }

}  // namespace ys::ads
