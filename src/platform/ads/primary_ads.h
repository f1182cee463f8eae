#pragma once
// The primary ad network: banners, interstitials and rewarded ads addressed by unit id.
//
// Contract:
// - PrimaryAds::initialize reports the start on a worker thread of the network, as the real
//   service does; a second call while it starts or once it has started is ignored; whatever the callback needs to do on
//   the main thread it hands to PrimaryAds::runOnNextFrame. Every other notification (load results, closed events, the
//   reward) arrives on the main thread.
// - Loads complete after the network's latency; a share of them (1 - fill) fails with
//   "No fill.", and every load fails while the network has not started.
// - A shown interstitial or rewarded ad covers the screen (AdCover) until it is closed; the
//   reward-earned callback runs before the closed event, and only when watched to the end.
// - Ad objects belong to the caller; destroying or deleting one silences its events.
// Every call is a transcript line of kind "ad" with "network": "primary". Main thread only,
// except runOnNextFrame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/ad_cover.h"

namespace ys::ads {

// Published test units: always safe to load in development builds.
inline constexpr const char* kPrimaryTestBannerId = "ys-primary-test/banner";
inline constexpr const char* kPrimaryTestInterstitialId = "ys-primary-test/interstitial";
inline constexpr const char* kPrimaryTestRewardedId = "ys-primary-test/rewarded";

enum class BannerPosition : int32_t {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};

struct AdSize {
  int width = 320;  // 0: the full width of the screen
  int height = 50;
  static AdSize banner() { return {320, 50}; }
  static AdSize smartBanner() { return {0, 50}; }
  static AdSize mediumRectangle() { return {300, 250}; }
  bool operator==(const AdSize&) const = default;
};

struct AdRequest {};

struct LoadAdError {
  std::string message;
  const std::string& getMessage() const { return message; }
};

struct InitializationStatus {
  bool started = false;
  std::string description;
};

struct Reward {
  std::string type = "coins";
  double amount = 1.0;
};

namespace detail {
enum class AdPhase { Loaded, Showing, Shown, Destroyed };
struct FullScreenState;
struct BannerState;
}  // namespace detail

class FullScreenAd {
 public:
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;
  virtual ~FullScreenAd();

  // True only for a loaded ad that has not been shown or destroyed.
  bool canShowAd() const;
  void destroy();
  const std::string& unitId() const;
  const std::string& responseInfo() const;

  // Fires once when the player dismisses the shown ad.
  std::function<void()> onAdFullScreenContentClosed;

 protected:
  explicit FullScreenAd(std::shared_ptr<detail::FullScreenState> state);
  void present(const char* call, std::function<void()> onEarned);
  std::shared_ptr<detail::FullScreenState> state_;
};

class InterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::unique_ptr<InterstitialAd>, std::optional<LoadAdError>)>;
  static void load(const std::string& unitId, const AdRequest& request, LoadCallback callback);
  void show();

 private:
  using FullScreenAd::FullScreenAd;
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::unique_ptr<RewardedAd>, std::optional<LoadAdError>)>;
  static void load(const std::string& unitId, const AdRequest& request, LoadCallback callback);
  void show(std::function<void(Reward)> onUserEarnedReward);

 private:
  using FullScreenAd::FullScreenAd;
};

class BannerView {
 public:
  BannerView(std::string unitId, AdSize size, BannerPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Displayed at its position as soon as a load succeeds, until hidden or destroyed.
  void loadAd(const AdRequest& request);
  void show();
  void hide();
  void destroy();
  bool isLoaded() const;
  bool isVisible() const;
  const std::string& unitId() const;
  AdSize size() const;
  BannerPosition position() const;

  std::function<void()> onBannerAdLoaded;  // every time the view has loaded an ad
  std::function<void(LoadAdError)> onBannerAdLoadFailed;

 private:
  std::shared_ptr<detail::BannerState> state_;
};

class PrimaryAds {
 public:
  static void initialize(std::function<void(InitializationStatus)> onComplete);
  // Any thread: runs the action on the main thread during the next frame.
  static void runOnNextFrame(std::function<void()> action);
};

// What a renderer draws: banners currently on screen.
struct VisibleBanner {
  std::string unitId;
  AdSize size;
  BannerPosition position;
};

class PrimaryAdNetwork : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::PrimaryAds;
  explicit PrimaryAdNetwork(Engine& engine);
  ~PrimaryAdNetwork() override;

  enum class Phase { NotStarted, Starting, Started, Failed };
  Phase phase() const { return phase_; }
  std::vector<VisibleBanner> visibleBanners() const;
  double latency() const { return options_.latency; }
  // Decides a load's outcome at the request (so runs repeat); it is delivered after the latency.
  std::optional<LoadAdError> loadOutcome(const std::string& unitId);

  void input() override;

 private:
  friend class PrimaryAds;
  friend class FullScreenAd;
  friend class InterstitialAd;
  friend class RewardedAd;
  friend class BannerView;

  void enqueueNextFrame(std::function<void()> action);

  Engine& engine_;
  NetworkOptions options_;
  Phase phase_ = Phase::NotStarted;
  std::thread::id mainThread_;
  std::vector<std::thread> workers_;
  std::vector<std::function<void()>> nextFrame_;
  std::vector<std::weak_ptr<detail::BannerState>> banners_;
};

}  // namespace ys::ads
