#pragma once
// The game's single ad manager: owns every unit of both ad networks, keeps them loaded, picks
// the interstitial to show and reports a rewarded ad's outcome through the caller's actions.
// Lives on an object that survives scene loads; a later duplicate destroys itself.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/primary_ads.h"
#include "platform/ads/secondary_ads.h"
#include "platform/core/engine.h"

namespace ys {

enum class AdSizes : int32_t { Banner = 0, SmartBanner = 1 };

// How a secondary ad finished, for the handler no event is attached to.
enum class SecondaryShowResult { Failed, Skipped, Finished };

class AdCalls : public Component,
                public ads::SecondaryInitializationListener,
                public ads::SecondaryLoadListener,
                public ads::SecondaryShowListener {
 public:
  std::string reward;
  static std::vector<std::function<void(std::string)>> OnRewardCompleted;
  static Ref<AdCalls> instance;
  std::unique_ptr<ads::InterstitialAd> interstitial1, interstitial2, interstitial3;
  std::unique_ptr<ads::BannerView> bannerView1, bannerView2;
  std::unique_ptr<ads::BannerView> BigBannerView;
  std::unique_ptr<ads::RewardedAd> rewardedAd;
  std::string secondaryGameIdAndroid;
  std::string myRewPlacementId = "Rewarded_Android";
  std::string myIntPlacementId = "Interstitial_Android";
  std::string Primary_Interstitial_Android;
  std::string Primary_Interstitial2_Android;
  std::string Primary_Interstitial3_Android;
  std::string Primary_Banner_Android1;
  std::string Primary_Banner_Android2;
  std::string Primary_Big_Banner_Android;
  std::string Primary_Rewarded_Android;
  AdSizes _bannerType = AdSizes::Banner;
  ads::BannerPosition _bannerPosition1 = ads::BannerPosition::Top;
  ads::BannerPosition _bannerPosition2 = ads::BannerPosition::Bottom;
  bool TestAds = false;
  bool TwoBanners = false;
  bool isRewardedAdLoaded = false;
  bool isBigBannerLoaded = false;
  std::function<void()> successAction;
  std::function<void()> failAction;

  AdCalls();
  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

  // The stored ads-off flag: "removeAds" is 1.
  static bool adsOff();

  void initializeSDK();
  void showInterstitial();
  void showBigBanner();
  void hideBigBanner();
  void RemoveBanner();
  void ShowBanner();
  void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
  void showSecondaryInterstitial();
  void showSecondaryRewarded();

  // The primary network's start callback, run on the network's thread: it may only copy the
  // handle, which is resolved once the continuation runs on the main thread.
  static void initComplete(Ref<AdCalls> manager, ads::InitializationStatus status);
  void RequestInterstitial1();
  void RequestInterstitial2();
  void RequestInterstitial3();
  void CreateAndLoadRewardedAd();
  void RequestBanner1();
  void RequestBanner2();
  void RequestBigBanner();
  void BigBannerAdLoaded();
  void loadSecondaryInterstitial();
  void loadSecondaryRewarded();

  void onSecondaryInitComplete();
  void onSecondaryInitFailed(ads::SecondaryInitError error, const std::string& message);
  void onSecondaryAdLoaded(const std::string& placementId);
  void onSecondaryAdFailedToLoad(const std::string& placementId, ads::SecondaryLoadError error,
                                 const std::string& message);
  void onSecondaryShowStart(const std::string& placementId);
  void onSecondaryShowClick(const std::string& placementId);
  void onSecondaryShowFailure(const std::string& placementId, ads::SecondaryShowError error,
                              const std::string& message);
  void onSecondaryShowComplete(const std::string& placementId, ads::ShowCompletionState state);

  // Handlers that no event is attached to.
  void HandleOnAdClosed1();
  void HandleOnAdClosed2();
  void HandleOnAdClosed3();
  void HandleRewardedAdClosed();
  void HandleUserEarnedReward();
  void HandleRewardedAdFailedToLoad();
  void HandleOnAdFailedToLoad();
  void RewardedAd_OnAdFailedToLoad();
  void onSecondaryDidFinish(const std::string& placementId, SecondaryShowResult result);
  void onSecondaryReady() {}
  void onSecondaryDidError() {}
  void onSecondaryDidStart() {}

 private:
  void onInitializationComplete() override { onSecondaryInitComplete(); }
  void onInitializationFailed(ads::SecondaryInitError e, const std::string& m) override { onSecondaryInitFailed(e, m); }
  void onAdLoaded(const std::string& p) override { onSecondaryAdLoaded(p); }
  void onAdFailedToLoad(const std::string& p, ads::SecondaryLoadError e, const std::string& m) override {
    onSecondaryAdFailedToLoad(p, e, m);
  }
  void onShowFailure(const std::string& p, ads::SecondaryShowError e, const std::string& m) override {
    onSecondaryShowFailure(p, e, m);
  }
  void onShowStart(const std::string& p) override { onSecondaryShowStart(p); }
  void onShowClick(const std::string& p) override { onSecondaryShowClick(p); }
  void onShowComplete(const std::string& p, ads::ShowCompletionState s) override { onSecondaryShowComplete(p, s); }

  void startUpContinuation();
  void requestInterstitial(int slot);
  std::unique_ptr<ads::InterstitialAd>& slot(int n);
  void requestBanner(int n);
  // Views replaced by ShowBanner are not destroyed: they stay on screen.
  std::vector<std::unique_ptr<ads::BannerView>> replacedBanners_;
};

}  // namespace ys
