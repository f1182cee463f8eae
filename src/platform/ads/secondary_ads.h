#pragma once
// The secondary ad network: interstitial and rewarded placements under one game id, with
// consent metadata and listener interfaces.
//
// Contract:
// - Every listener call arrives on the main thread in a later frame, never inside the call
//   that caused it. Starting takes the network's latency and can fail (run option
//   ads.secondary.init-fail, or an empty game id).
// - A placement must be loaded before it shows; a show consumes the load. Showing a placement
//   that is not loaded fails with NotReady; before the start, with NotInitialized.
// - A shown placement covers the screen (AdCover) until closed: watched to the end it completes
//   as Completed, closed early as Skipped.
// - A listener that is being destroyed calls forgetListener with its own address (`this` of
//   its most derived class); nothing reaches it afterwards.
// Every call is a transcript line of kind "ad" with "network": "secondary". Main thread only.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/ad_cover.h"

namespace ys::ads {

enum class SecondaryInitError { Unknown, InternalError, InvalidArgument };
enum class SecondaryLoadError { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill };
enum class SecondaryShowError { NotInitialized, NotReady, InvalidArgument, AlreadyShowing, InternalError };
enum class ShowCompletionState { Skipped, Completed, Unknown };

class SecondaryInitializationListener {
 public:
  virtual ~SecondaryInitializationListener() = default;
  virtual void onInitializationComplete() = 0;
  virtual void onInitializationFailed(SecondaryInitError error, const std::string& message) = 0;
};

class SecondaryLoadListener {
 public:
  virtual ~SecondaryLoadListener() = default;
  virtual void onAdLoaded(const std::string& placementId) = 0;
  virtual void onAdFailedToLoad(const std::string& placementId, SecondaryLoadError error,
                                const std::string& message) = 0;
};

class SecondaryShowListener {
 public:
  virtual ~SecondaryShowListener() = default;
  virtual void onShowFailure(const std::string& placementId, SecondaryShowError error, const std::string& message) = 0;
  virtual void onShowStart(const std::string& placementId) = 0;
  virtual void onShowClick(const std::string& placementId) = 0;
  virtual void onShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

// A metadata record: a category ("gdpr") and its entries.
class SecondaryMetaData {
 public:
  explicit SecondaryMetaData(std::string category) : category_(std::move(category)) {}
  void set(const std::string& key, bool value) { entries_[key] = value; }
  const std::string& category() const { return category_; }
  const std::map<std::string, bool>& entries() const { return entries_; }

 private:
  std::string category_;
  std::map<std::string, bool> entries_;
};

class SecondaryAds {
 public:
  static void setMetaData(const SecondaryMetaData& meta);
  static void initialize(const std::string& gameId, bool testMode, SecondaryInitializationListener* listener);
  static bool isInitialized();
  static void load(const std::string& placementId, SecondaryLoadListener* listener);
  static void show(const std::string& placementId, SecondaryShowListener* listener);
  static void forgetListener(const void* listener);
};

class SecondaryAdNetwork : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::SecondaryAds;
  explicit SecondaryAdNetwork(Engine& engine);

  bool initialized() const { return initialized_; }
  bool testMode() const { return testMode_; }
  const std::string& gameId() const { return gameId_; }
  // The metadata handed over, by category and key.
  const std::map<std::string, std::map<std::string, bool>>& metaData() const { return meta_; }
  bool isLoaded(const std::string& placementId) const { return loaded_.count(placementId) > 0; }

 private:
  friend class SecondaryAds;
  // Runs fn with the listener after `seconds`, unless the listener was forgotten meanwhile.
  template <class L, class F>
  void notify(L* listener, double seconds, F fn);

  Engine& engine_;
  NetworkOptions options_;
  bool initialized_ = false;
  bool starting_ = false;
  bool testMode_ = false;
  std::string gameId_;
  std::map<std::string, std::map<std::string, bool>> meta_;
  std::set<std::string> loaded_;
  std::set<const void*> listeners_;
};

}  // namespace ys::ads
