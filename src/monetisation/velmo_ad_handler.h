#pragma once
// The facade through which game moments ask for ads: it names the moment, obeys the stored
// ads-off flag and forwards to the ad manager. It also starts ads and analytics once per run
// after the consent answer, and reports the app's quit.
namespace ys {

class VelmoAdHandler {
 public:
  static void initializeSDK(bool consent);
  // Registers Quit with the application-quit notification; once per run.
  static void RunOnStart();
  static void Quit();
  static void showPlayButtonInterstitial();
  static void showExitInterstitial();
  static void showSuccessInterstitial();
  static void showFailureInterstitial();
  static void showPauseInterstitial();
  static void showMREC();
  static void hideMREC();
  static void hideBanner();
  static void showBanner() {}
  static void loadRewaredVideo() {}
  static void showRewardedVideo() {}

 private:
  static void showInterstitialUnlessAdsOff();
};

}  // namespace ys
