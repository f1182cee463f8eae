/*
 * Plays the part of a second ad network, which reports through listener interfaces instead of
 * stored callbacks. Starts and loads are decided at the call; after the latency one delivery
 * changes the network's state and a second one tells the listener. Listeners are raw pointers, so
 * each delivery first looks up the listener's address in listeners_, from which forgetListener()
 * removes it. A show takes a placement out of loaded_ once the cover has accepted it.
 */
#include "platform/ads/secondary_ads.h"

namespace ys::ads {

namespace {
SecondaryAdNetwork& network() { return Engine::current().system<SecondaryAdNetwork>(); }
}  // namespace

SecondaryAdNetwork::SecondaryAdNetwork(Engine& engine) : engine_(engine), options_(NetworkOptions::read("secondary")) {}

template <class L, class F>
void SecondaryAdNetwork::notify(L* listener, double seconds, F fn) {
  if (!listener) return;
  // The cast gives the address of the whole object. A class that implements several listener
  // interfaces therefore has one key, the same address it passes to forgetListener() as `this`.
  const void* key = dynamic_cast<const void*>(listener);
  listeners_.insert(key);
  deliverLater(seconds, [this, listener, key, fn = std::move(fn)] {
    // Only the stored key is compared; the listener itself is not touched until it is known to be
    // registered.
    if (listeners_.count(key)) fn(*listener);
  });
}

void SecondaryAds::setMetaData(const SecondaryMetaData& meta) {
  Json entries = Json::object();
  for (auto& [k, v] : meta.entries()) entries[k] = v;
  recordCall("secondary", "setMetaData", nullptr, {}, {{"category", meta.category()}, {"entries", entries}});
  // Records of one category are merged: setting "a" and later "b" keeps both, and setting "a"
  // again replaces its value.
  auto& stored = network().meta_[meta.category()];
  for (auto& [k, v] : meta.entries()) stored[k] = v;
}

void SecondaryAds::initialize(const std::string& gameId, bool testMode, SecondaryInitializationListener* listener) {
  SecondaryAdNetwork& net = network();
  recordCall("secondary", "initialize", nullptr, {}, {{"game", gameId}, {"testMode", testMode}});
  if (net.initialized_ || net.starting_) return;  // one start per run; later calls change nothing
  net.starting_ = true;
  net.gameId_ = gameId;
  net.testMode_ = testMode;
  const bool fail = net.options_.initFail || gameId.empty();
  const std::string why = gameId.empty() ? "The game id is empty." : "The network could not start.";
  SecondaryAdNetwork* self = &net;
  // Handed over before the notification with the same delay, so that a listener that loads from
  // onInitializationComplete finds the network started. After a failure both flags are false and a
  // new call starts again.
  deliverLater(net.options_.latency, [self, fail] {
    self->starting_ = false;
    self->initialized_ = !fail;
  });
  net.notify(listener, net.options_.latency, [fail, why](SecondaryInitializationListener& l) {
    if (fail)
      l.onInitializationFailed(SecondaryInitError::InvalidArgument, why);
    else
      l.onInitializationComplete();
  });
}

bool SecondaryAds::isInitialized() { return network().initialized_; }

void SecondaryAds::load(const std::string& placementId, SecondaryLoadListener* listener) {
  SecondaryAdNetwork& net = network();
  recordCall("secondary", "load", "placement", placementId);
  if (!net.initialized_) {
    // A delay of zero still goes through deliverLater, so the listener is not called from inside
    // load().
    net.notify(listener, 0.0, [placementId](SecondaryLoadListener& l) {
      l.onAdFailedToLoad(placementId, SecondaryLoadError::InitializeFailed, "The network has not started.");
    });
    return;
  }
  if (placementId.empty()) {
    net.notify(listener, 0.0, [placementId](SecondaryLoadListener& l) {
      l.onAdFailedToLoad(placementId, SecondaryLoadError::InvalidArgument, "The placement id is empty.");
    });
    return;
  }
  const bool filled = net.engine_.random().value() < net.options_.fill;
  SecondaryAdNetwork* self = &net;
  // loaded_ is a set: loading a placement twice before showing it still allows one show.
  deliverLater(net.options_.latency, [self, placementId, filled] {
    if (filled) self->loaded_.insert(placementId);
  });
  net.notify(listener, net.options_.latency, [placementId, filled](SecondaryLoadListener& l) {
    if (filled)
      l.onAdLoaded(placementId);
    else
      l.onAdFailedToLoad(placementId, SecondaryLoadError::NoFill, "No fill.");
  });
}

void SecondaryAds::show(const std::string& placementId, SecondaryShowListener* listener) {
  SecondaryAdNetwork& net = network();
  recordCall("secondary", "show", "placement", placementId);
  // The outer lambda may capture by reference because it runs only inside show(); the inner one
  // runs later and takes copies.
  auto fail = [&](SecondaryShowError error, std::string message) {
    net.notify(listener, 0.0, [placementId, error, message](SecondaryShowListener& l) {
      l.onShowFailure(placementId, error, message);
    });
  };
  if (!net.initialized_) return fail(SecondaryShowError::NotInitialized, "The network has not started.");
  if (!net.loaded_.count(placementId)) return fail(SecondaryShowError::NotReady, "The placement is not loaded.");
  SecondaryAdNetwork* self = &net;
  const void* key = listener ? dynamic_cast<const void*>(listener) : nullptr;
  // The cover callbacks below do not go through notify(), so the listener is registered here for
  // their checks.
  if (listener) net.listeners_.insert(key);
  bool shown = net.engine_.system<AdCover>().show(
      {"secondary", placementId,
       [self, listener, key, placementId](CoverEnd end) {
         if (!listener || !self->listeners_.count(key)) return;
         listener->onShowComplete(
             placementId, end == CoverEnd::Completed ? ShowCompletionState::Completed : ShowCompletionState::Skipped);
       },
       [self, listener, key, placementId] {
         if (listener && self->listeners_.count(key)) listener->onShowClick(placementId);
       }});
  // Returns before the erase, so a placement refused because of another ad stays loaded and can be
  // shown later.
  if (!shown) return fail(SecondaryShowError::AlreadyShowing, "Another ad is on screen.");
  net.loaded_.erase(placementId);
  net.notify(listener, 0.0, [placementId](SecondaryShowListener& l) { l.onShowStart(placementId); });
}

void SecondaryAds::forgetListener(const void* listener) {
  // A listener can be destroyed when no engine exists any more; there is nothing to remove it from
  // then.
  if (!Engine::hasCurrent()) return;
  if (auto* net = Engine::current().findSystem<SecondaryAdNetwork>()) net->listeners_.erase(listener);
}

}  // namespace ys::ads
