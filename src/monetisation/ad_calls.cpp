/*
 * Runs interstitials, rewarded ads and banners; the first two try the primary network and fall
 * back on the secondary one. initializeSDK starts both networks: the primary's start callback
 * requests its ads from the main thread, the secondary's loads its two placements. Load callbacks
 * fill the members that the show methods read later, and closing a primary full-screen ad starts
 * the next load. The caller's success and fail actions are kept as members, because a reward is
 * reported after the show call. Primary callbacks hold a Ref and check it, as the manager may be
 * gone when they arrive.
 */
#include "monetisation/ad_calls.h"

#include "monetisation/velmo_ad_handler.h"
#include "platform/core/reflection.h"
#include "platform/store/settings_store.h"
#include "state/build_settings.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(AdCalls, t) {
  t.field("reward", &AdCalls::reward);
  t.field("secondaryGameIdAndroid", &AdCalls::secondaryGameIdAndroid);
  t.field("myRewPlacementId", &AdCalls::myRewPlacementId);
  t.field("myIntPlacementId", &AdCalls::myIntPlacementId);
  t.field("Primary_Interstitial_Android", &AdCalls::Primary_Interstitial_Android);
  t.field("Primary_Interstitial2_Android", &AdCalls::Primary_Interstitial2_Android);
  t.field("Primary_Interstitial3_Android", &AdCalls::Primary_Interstitial3_Android);
  t.field("Primary_Banner_Android1", &AdCalls::Primary_Banner_Android1);
  t.field("Primary_Banner_Android2", &AdCalls::Primary_Banner_Android2);
  t.field("Primary_Big_Banner_Android", &AdCalls::Primary_Big_Banner_Android);
  t.field("Primary_Rewarded_Android", &AdCalls::Primary_Rewarded_Android);
  t.field("_bannerType", &AdCalls::_bannerType);
  t.field("_bannerPosition1", &AdCalls::_bannerPosition1);
  t.field("_bannerPosition2", &AdCalls::_bannerPosition2);
  t.field("TestAds", &AdCalls::TestAds);
  t.field("TwoBanners", &AdCalls::TwoBanners);
  // ShowRewardedAd is not registered here; showSecondaryRewarded is the registered way into it and
  // reuses the stored actions.
  t.op("initializeSDK", &AdCalls::initializeSDK);
  t.op("showInterstitial", &AdCalls::showInterstitial);
  t.op("showBigBanner", &AdCalls::showBigBanner);
  t.op("hideBigBanner", &AdCalls::hideBigBanner);
  t.op("RemoveBanner", &AdCalls::RemoveBanner);
  t.op("ShowBanner", &AdCalls::ShowBanner);
  t.op("showSecondaryInterstitial", &AdCalls::showSecondaryInterstitial);
  t.op("showSecondaryRewarded", &AdCalls::showSecondaryRewarded);
  t.op("RequestInterstitial1", &AdCalls::RequestInterstitial1);
  t.op("RequestInterstitial2", &AdCalls::RequestInterstitial2);
  t.op("RequestInterstitial3", &AdCalls::RequestInterstitial3);
  t.op("CreateAndLoadRewardedAd", &AdCalls::CreateAndLoadRewardedAd);
  t.op("RequestBanner1", &AdCalls::RequestBanner1);
  t.op("RequestBanner2", &AdCalls::RequestBanner2);
  t.op("RequestBigBanner", &AdCalls::RequestBigBanner);
  t.op("BigBannerAdLoaded", &AdCalls::BigBannerAdLoaded);
  t.op("loadSecondaryInterstitial", &AdCalls::loadSecondaryInterstitial);
  t.op("loadSecondaryRewarded", &AdCalls::loadSecondaryRewarded);
}

std::vector<std::function<void(std::string)>> AdCalls::OnRewardCompleted;
Ref<AdCalls> AdCalls::instance;

// Starts with the unit ids from the build settings; onStart replaces them when TestAds is set.
AdCalls::AdCalls()
    : secondaryGameIdAndroid(build::kSecondaryGameId),
      Primary_Interstitial_Android(build::kPrimaryInterstitial1),
      Primary_Interstitial2_Android(build::kPrimaryInterstitial2),
      Primary_Interstitial3_Android(build::kPrimaryInterstitial3),
      Primary_Banner_Android1(build::kPrimaryBanner1),
      Primary_Banner_Android2(build::kPrimaryBanner2),
      Primary_Big_Banner_Android(build::kPrimaryBigBanner),
      Primary_Rewarded_Android(build::kPrimaryRewarded) {}

// A missing entry reads as 0, so ads are on until the flag is stored as 1.
bool AdCalls::adsOff() { return SettingsStore::current().getInt(GameConstants::removeAds, 0) == 1; }

// ---- life

void AdCalls::onCreate() {
  engine().keepAcrossLoads(gameObject());
  if (!instance) {
    instance = this;
    // The game's start-up (main.cpp) has registered the quit event already; an engine started
    // without it (the tests) gets it from the first manager. A second registration changes
    // nothing.
    VelmoAdHandler::RunOnStart();
  } else {
    // The duplicate leaves instance alone, and its onDestroy does too, because instance does not
    // point to it.
    engine().destroy(gameObject());
  }
}

// Must run before the first ad requests, which read these ids at the moment they load. The
// secondary network's placement ids stay as they are: its test mode is the TestAds argument in
// initializeSDK.
void AdCalls::onStart() {
  if (!TestAds) return;
  Primary_Interstitial_Android = ads::kPrimaryTestInterstitialId;
  Primary_Interstitial2_Android = ads::kPrimaryTestInterstitialId;
  Primary_Interstitial3_Android = ads::kPrimaryTestInterstitialId;
  Primary_Banner_Android1 = ads::kPrimaryTestBannerId;
  Primary_Banner_Android2 = ads::kPrimaryTestBannerId;
  Primary_Big_Banner_Android = ads::kPrimaryTestBannerId;
  Primary_Rewarded_Android = ads::kPrimaryTestRewardedId;
}

void AdCalls::onDestroy() {
  // The secondary network was given this object as its listener, so it has to drop it before the
  // object goes.
  ads::SecondaryAds::forgetListener(this);
  // Only the registered manager clears the handle; a destroyed duplicate must not unregister the
  // live one.
  if (instance.get() == this) instance.reset();
}

// ---- start-up

void AdCalls::initializeSDK() {
  // With ads off neither network is started from here, so no start callback follows to load
  // rewarded ads either.
  if (adsOff()) return;
  Ref<AdCalls> self(this);
  ads::PrimaryAds::initialize([self](ads::InitializationStatus status) { initComplete(self, status); });
  ads::SecondaryAds::initialize(secondaryGameIdAndroid, TestAds, this);
}

// The status is not examined: the requests go out whatever it reports, and a failed load is dealt
// with by each ad's own callback.
void AdCalls::initComplete(Ref<AdCalls> manager, ads::InitializationStatus) {
  // On the network's thread: hand the rest to the main thread before touching the manager.
  ads::PrimaryAds::runOnNextFrame([manager] {
    // The handle resolves to null if the manager was destroyed before this frame; nothing is
    // requested then.
    if (AdCalls* m = manager.get()) m->startUpContinuation();
  });
}

void AdCalls::startUpContinuation() {
  // Requested ahead of the ads-off check: if the flag is set between initializeSDK and this point,
  // the rewarded ad is still loaded while interstitials and banners are not.
  CreateAndLoadRewardedAd();
  if (adsOff()) return;
  RequestInterstitial1();
  RequestInterstitial2();
  RequestInterstitial3();
  RequestBanner1();
  RequestBigBanner();
  if (TwoBanners) RequestBanner2();
}

// ---- interstitial slots

std::unique_ptr<ads::InterstitialAd>& AdCalls::slot(int n) {
  // Returns a reference so that callers can empty or refill the slot itself. A number other than 1
  // or 2 gives the third slot; the callers here pass 1 to 3.
  return n == 1 ? interstitial1 : n == 2 ? interstitial2 : interstitial3;
}

void AdCalls::RequestInterstitial1() { requestInterstitial(1); }
void AdCalls::RequestInterstitial2() { requestInterstitial(2); }
void AdCalls::RequestInterstitial3() { requestInterstitial(3); }

void AdCalls::requestInterstitial(int n) {
  // Drops the ad already held before asking for a new one, so a slot owns at most one ad and stays
  // empty until the load answers.
  if (auto& ad = slot(n)) {
    ad->destroy();
    ad.reset();
  }
  log::info("Loading the interstitial ad{}.", n);
  const std::string& unit = n == 1   ? Primary_Interstitial_Android
                            : n == 2 ? Primary_Interstitial2_Android
                                     : Primary_Interstitial3_Android;
  // Captured in place of a raw pointer, because the load may answer after the manager has been
  // destroyed.
  Ref<AdCalls> self(this);
  ads::InterstitialAd::load(unit, ads::AdRequest{},
                            [self, n](std::unique_ptr<ads::InterstitialAd> ad, std::optional<ads::LoadAdError> error) {
                              AdCalls* m = self.get();
                              if (!m) return;
                              // A failed load leaves the slot empty and is not retried here. The
                              // next showInterstitial that finds no ad to show requests all three
                              // slots again.
                              if (!ad || error) {
                                log::error("interstitial ad{} failed to load an ad with error : {}", n,
                                           error ? error->getMessage() : "");
                                return;
                              }
                              log::info("Interstitial ad{} loaded with response : {}", n, ad->responseInfo());
                              ad->onAdFullScreenContentClosed = [self, n] {
                                AdCalls* mm = self.get();
                                if (!mm) return;
                                log::info("Interstitial ad{} full screen content closed.", n);
                                // Keeps the cycle going for the same slot: closing the ad in slot
                                // 2 drops it and loads Primary_Interstitial2_Android again.
                                mm->requestInterstitial(n);
                              };
                              // Ownership passes to the slot only after the close handler is
                              // attached, so an ad found by showInterstitial already knows how to
                              // reload itself.
                              m->slot(n) = std::move(ad);
                            });
}

// ---- rewarded

void AdCalls::CreateAndLoadRewardedAd() {
  // The shown or unused ad is released first; closing a rewarded ad comes back through here to
  // load the next one.
  if (rewardedAd) {
    rewardedAd->destroy();
    rewardedAd.reset();
  }
  log::info("Loading the rewarded ad.");
  Ref<AdCalls> self(this);
  ads::RewardedAd::load(Primary_Rewarded_Android, ads::AdRequest{},
                        [self](std::unique_ptr<ads::RewardedAd> ad, std::optional<ads::LoadAdError> error) {
                          AdCalls* m = self.get();
                          if (!m) return;
                          if (ad && !error) {
                            log::info("Rewarded ad loaded with response : {}", ad->responseInfo());
                            ad->onAdFullScreenContentClosed = [self] {
                              AdCalls* mm = self.get();
                              if (!mm) return;
                              mm->CreateAndLoadRewardedAd();
                              log::info("Rewarded ad full screen content closed.");
                            };
                            m->rewardedAd = std::move(ad);
                            // ShowRewardedAd reads this flag to choose the network: true keeps it
                            // on the primary one, false sends it to the secondary.
                            m->isRewardedAdLoaded = true;
                          } else {
                            log::error("Rewarded ad failed to load an ad with error : {}",
                                       error ? error->getMessage() : "");
                            m->isRewardedAdLoaded = false;
                          }
                        });
}

// Stores both actions, then picks a network by isRewardedAdLoaded. The reward arrives later,
// through the primary ad's callback or through onSecondaryShowComplete. A standard exception
// thrown in the body, including one from failAction, is logged and goes no further.
void AdCalls::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
  try {
    successAction = std::move(Success);
    failAction = std::move(Fail);
    log::info("Adcall Show Rewarded Video Called");
    if (isRewardedAdLoaded) {
      if (rewardedAd && rewardedAd->canShowAd()) {
        Ref<AdCalls> self(this);
        rewardedAd->show([self](ads::Reward) {
          AdCalls* m = self.get();
          if (!m) return;
          // Calling an empty std::function throws, so a caller may pass no action only because of
          // this test.
          if (m->successAction) m->successAction();
          log::info("Rewarded Ad Reward Given");
        });
        log::info("Primary rewarded ad can show: showing it");
      }
      return;
    }
    log::info("Primary rewarded ad not loaded: trying the secondary network");
    if (ads::SecondaryAds::isInitialized()) {
      ads::SecondaryAds::show(myRewPlacementId, this);
      log::info("Showing the secondary rewarded ad");
    } else {
      // Neither network can serve: the caller is told at once, then the primary ad is requested
      // again so that a later attempt may find one.
      if (failAction) failAction();
      CreateAndLoadRewardedAd();
      log::info("Secondary rewarded ad failed: the network has not started");
    }
  } catch (const std::exception& e) {
    log::info("{}", e.what());
    log::info("Inside Show Rewarded Exception");
  }
}

// The arguments are taken by value, so the stored actions are copied before ShowRewardedAd assigns
// the members again.
void AdCalls::showSecondaryRewarded() { ShowRewardedAd(successAction, failAction); }

// ---- interstitial selection

void AdCalls::showInterstitial() {
  try {
    if (adsOff()) return;
    // Slots are tried in order and the first that can show wins. With slot 1 empty and slot 2
    // ready, slot 2 is shown and slot 3 stays loaded for another call.
    for (int n = 1; n <= 3; ++n) {
      if (auto& ad = slot(n); ad && ad->canShowAd()) {
        ad->show();
        // The shown ad reloads its own slot when it closes, so no request is needed here.
        return;
      }
    }
    if (ads::SecondaryAds::isInitialized()) {
      ads::SecondaryAds::show(myIntPlacementId, this);
    } else {
      log::info("No Interstital was Loaded");
      loadSecondaryInterstitial();
    }
    // Reached only when no slot could show. Each request also discards an ad that is held but not
    // showable.
    RequestInterstitial1();
    RequestInterstitial2();
    RequestInterstitial3();
    log::info("The primary network had no interstitial loaded");
  } catch (const std::exception& e) {
    log::info("{}", e.what());
  }
}

// Goes straight to the secondary network without looking at the primary slots; if that network has
// not started, nothing is shown.
void AdCalls::showSecondaryInterstitial() {
  try {
    if (adsOff()) return;
    if (ads::SecondaryAds::isInitialized()) {
      log::info("Showing the secondary network's interstitial, game id {}", secondaryGameIdAndroid);
      ads::SecondaryAds::show(myIntPlacementId, this);
    }
  } catch (const std::exception& e) {
    log::info("{}", e.what());
  }
}

// ---- banners

void AdCalls::RequestBanner1() { requestBanner(1); }
void AdCalls::RequestBanner2() { requestBanner(2); }

void AdCalls::requestBanner(int n) {
  log::info("Banner Ad {} Req", n);
  // Any number other than 1 means the second view, and the unit id and position below follow the
  // same choice.
  auto& view = n == 1 ? bannerView1 : bannerView2;
  // The old view is moved out first because assigning a new one to the pointer would delete it.
  if (view) replacedBanners_.push_back(std::move(view));
  const ads::AdSize size = _bannerType == AdSizes::Banner ? ads::AdSize::banner() : ads::AdSize::smartBanner();
  view = std::make_unique<ads::BannerView>(n == 1 ? Primary_Banner_Android1 : Primary_Banner_Android2, size,
                                           n == 1 ? _bannerPosition1 : _bannerPosition2);
  view->loadAd(ads::AdRequest{});
}

// Makes new views on each call and does not reveal the old ones; the second comes only with
// TwoBanners.
void AdCalls::ShowBanner() {
  RequestBanner1();
  if (TwoBanners) RequestBanner2();
}

void AdCalls::RequestBigBanner() {
  log::info("Big Banner Ad Req");
  BigBannerView = std::make_unique<ads::BannerView>(Primary_Big_Banner_Android, ads::AdSize::mediumRectangle(),
                                                    ads::BannerPosition::BottomLeft);
  Ref<AdCalls> self(this);
  // Attached before loadAd so that the answer cannot arrive without a handler.
  BigBannerView->onBannerAdLoaded = [self] {
    if (AdCalls* m = self.get()) m->BigBannerAdLoaded();
  };
  BigBannerView->loadAd(ads::AdRequest{});
}

void AdCalls::BigBannerAdLoaded() {
  log::info("Big Banner Ad Loaded");
  // A loaded big banner is hidden at once and waits for showBigBanner.
  BigBannerView->hide();
  isBigBannerLoaded = true;
}

void AdCalls::showBigBanner() {
  // The loaded flag also protects the pointer: it starts false and is set once a view exists and
  // has loaded.
  if (!adsOff() && isBigBannerLoaded) BigBannerView->show();
}

void AdCalls::hideBigBanner() {
  if (!adsOff() && isBigBannerLoaded) BigBannerView->hide();
}

// Destroys the two current banners but keeps their pointers, so a later requestBanner moves those
// views to replacedBanners_. The big banner is not touched.
void AdCalls::RemoveBanner() {
  try {
    if (bannerView1) bannerView1->destroy();
    if (bannerView2) bannerView2->destroy();
  } catch (const std::exception& e) {
    log::info("{}", e.what());
  }
}

// ---- secondary network

void AdCalls::loadSecondaryInterstitial() { ads::SecondaryAds::load(myIntPlacementId, this); }
void AdCalls::loadSecondaryRewarded() { ads::SecondaryAds::load(myRewPlacementId, this); }

// The first loads wait for this callback; after that, each completed show reloads its own
// placement.
void AdCalls::onSecondaryInitComplete() {
  loadSecondaryInterstitial();
  loadSecondaryRewarded();
  log::info("onSecondaryInitComplete: the secondary network has started");
}

void AdCalls::onSecondaryInitFailed(ads::SecondaryInitError error, const std::string& message) {
  // The cast is needed to log the error's number, as a scoped enum does not convert to int by
  // itself.
  log::info("onSecondaryInitFailed: {} ({})", message, static_cast<int>(error));
}

void AdCalls::onSecondaryAdLoaded(const std::string& placementId) { log::info("onSecondaryAdLoaded: {}", placementId); }

void AdCalls::onSecondaryAdFailedToLoad(const std::string& placementId, ads::SecondaryLoadError error,
                                        const std::string& message) {
  log::info("onSecondaryAdFailedToLoad: {}: {} ({})", placementId, message, static_cast<int>(error));
}

void AdCalls::onSecondaryShowStart(const std::string& placementId) {
  log::info("onSecondaryShowStart: {}", placementId);
}

void AdCalls::onSecondaryShowClick(const std::string& placementId) {
  log::info("onSecondaryShowClick: {}", placementId);
}

void AdCalls::onSecondaryShowFailure(const std::string& placementId, ads::SecondaryShowError error,
                                     const std::string& message) {
  log::info("onSecondaryShowFailure: {}: {} ({})", placementId, message, static_cast<int>(error));
}

// The placement id decides what follows: an interstitial is only reloaded, a rewarded ad runs the
// stored success action before reloading, and another id is just logged.
void AdCalls::onSecondaryShowComplete(const std::string& placementId, ads::ShowCompletionState) {
  // The completion state is not looked at: a skipped rewarded ad still rewards.
  if (placementId == myIntPlacementId) {
    loadSecondaryInterstitial();
    log::info("Secondary interstitial completed");
  } else if (placementId == myRewPlacementId) {
    if (successAction) successAction();
    loadSecondaryRewarded();
    log::info("Secondary rewarded ad completed");
  }
  log::info("onSecondaryShowComplete: {}", placementId);
}

// ---- handlers that no event is attached to

void AdCalls::HandleOnAdClosed1() { RequestInterstitial1(); }
void AdCalls::HandleOnAdClosed2() { RequestInterstitial2(); }
void AdCalls::HandleOnAdClosed3() { RequestInterstitial3(); }
void AdCalls::HandleRewardedAdClosed() { CreateAndLoadRewardedAd(); }
void AdCalls::HandleUserEarnedReward() {
  if (successAction) successAction();
}
void AdCalls::HandleRewardedAdFailedToLoad() {
  if (failAction) failAction();
}
void AdCalls::HandleOnAdFailedToLoad() {
  if (failAction) failAction();
}
// Throws std::logic_error whenever it is called.
void AdCalls::RewardedAd_OnAdFailedToLoad() {
  throw std::logic_error("RewardedAd_OnAdFailedToLoad is not implemented");
}

// A Skipped result matches neither branch, so no action runs for it.
void AdCalls::onSecondaryDidFinish(const std::string&, SecondaryShowResult result) {
  if (result == SecondaryShowResult::Failed) {
    if (failAction) failAction();
    log::info("The ad did not finish due to an error.");
  } else if (result == SecondaryShowResult::Finished) {
    if (successAction) successAction();
  }
}

}  // namespace ys
