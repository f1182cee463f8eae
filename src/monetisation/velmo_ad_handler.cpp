#include "monetisation/velmo_ad_handler.h"

#include "monetisation/ad_calls.h"
#include "monetisation/analytics.h"
#include "monetisation/privacy_policy.h"
#include "platform/analytics/analytics_client.h"
#include "state/game_constants.h"

namespace ys {

namespace {
// The platform's application-quit notification reaches the facade through this system.
class QuitNotice : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Game;
  explicit QuitNotice(Engine&) {}
  void onQuit() override {
    Engine::guarded(nullptr, "VelmoAdHandler.Quit", [] { VelmoAdHandler::Quit(); });
  }
};
}  // namespace

void VelmoAdHandler::RunOnStart() {
  Engine& e = Engine::current();
  // The client first: systems must not be made while the quit notification runs.
  e.system<AnalyticsClient>();
  e.system<QuitNotice>();
}

void VelmoAdHandler::Quit() {
  // Nothing reaches analytics while the consent screen waits for its first answer.
  if (PrivacyPolicy::asking && !GameConstants::firstTimeCheck) return;
  Analytics::LogEvent("GameExitted", Engine::current().activeSceneName(), 1);
}

void VelmoAdHandler::initializeSDK(bool consent) {
  if (AdCalls::adsOff()) {
    if (GameConstants::firstTimeCheck) return;
    GameConstants::firstTimeCheck = true;
    Analytics::initialize(true);
    return;
  }
  if (GameConstants::firstTimeCheck) return;
  // Set first, so that a start that fails half-way is not repeated in this run.
  GameConstants::firstTimeCheck = true;
  ads::SecondaryMetaData gdpr("gdpr");
  gdpr.set("consent", consent);
  ads::SecondaryAds::setMetaData(gdpr);
  if (AdCalls* manager = AdCalls::instance.get()) manager->initializeSDK();
  Analytics::initialize(true);
}

void VelmoAdHandler::showInterstitialUnlessAdsOff() {
  if (AdCalls::adsOff()) return;
  if (AdCalls* manager = AdCalls::instance.get()) manager->showInterstitial();
}

void VelmoAdHandler::showPlayButtonInterstitial() { showInterstitialUnlessAdsOff(); }
void VelmoAdHandler::showExitInterstitial() { showInterstitialUnlessAdsOff(); }
void VelmoAdHandler::showSuccessInterstitial() { showInterstitialUnlessAdsOff(); }
void VelmoAdHandler::showFailureInterstitial() { showInterstitialUnlessAdsOff(); }
void VelmoAdHandler::showPauseInterstitial() { showInterstitialUnlessAdsOff(); }

void VelmoAdHandler::showMREC() {
  if (AdCalls* manager = AdCalls::instance.get()) manager->showBigBanner();
}

void VelmoAdHandler::hideMREC() {
  if (AdCalls* manager = AdCalls::instance.get()) manager->hideBigBanner();
}

void VelmoAdHandler::hideBanner() {
  if (AdCalls* manager = AdCalls::instance.get()) manager->RemoveBanner();
}

}  // namespace ys
