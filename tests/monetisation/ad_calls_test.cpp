/*
 * Drives the ad manager component against a simulated primary and secondary network and checks
 * which calls reach them, in what order, and which of the caller's actions runs. A test builds an
 * engine, usually through make() or started(), lets simulated time pass, then reads the
 * transcript, the captured log and the component's fields. Run options decide latency, fill and
 * start-up failure, and the tests that change them do so before started(). The removeAds setting
 * can change in the middle of a run.
 */
#include "monetisation/ad_calls.h"

#include <gtest/gtest.h>

#include "platform/core/reflection.h"
#include "platform/core/run_options.h"
#include "platform/core/scene_file.h"
#include "platform/store/settings_store.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

using test::runFrames;
using test::runSeconds;

class AdManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // Run options are global, so values from an earlier test are dropped before the defaults are
    // set.
    RunOptions::clear();
    // The waits in the tests follow from these numbers. Starting a network takes 0.5 s and a load
    // another 0.5 s, so first loads are back after 1.0 s. An ad shown in full closes after 2 s.
    RunOptions::set("ads.primary.latency", "0.5");
    RunOptions::set("ads.secondary.latency", "0.5");
    RunOptions::set("ads.show-seconds", "2");
    SettingsStore::setCurrent(&store);
    GameConstants::firstTimeCheck = false;
  }
  void TearDown() override {
    // The engine goes first, while the run options and the settings store it works with are still
    // in place.
    e.reset();
    RunOptions::clear();
    SettingsStore::setCurrent(nullptr);
  }
  // Returns a component owned by the engine in e, so the reference ends when e is reset or make()
  // is called again.
  AdCalls& make(std::function<void(AdCalls&)> tune = {}) {
    e = std::make_unique<Engine>();
    e->transcript().keepInMemory(true);
    auto& m = e->createObject("AdCalls").addComponent<AdCalls>();
    // Runs before the first frame, so changed fields are already in place when the component takes
    // its start step.
    if (tune) tune(m);
    runFrames(*e, 1);
    return m;
  }
  // Starts both networks and lets every first load come back.
  AdCalls& started(std::function<void(AdCalls&)> tune = {}) {
    AdCalls& m = make(std::move(tune));
    m.initializeSDK();
    // Covers the start and the load that follows it, 1.0 s together, with 0.2 s to spare.
    runSeconds(*e, 1.2);
    return m;
  }
  // "call id" of every call into one network since the last clear.
  std::vector<std::string> calls(const char* network) const {
    std::vector<std::string> out;
    // Joins the call with whichever id the line carries, giving for instance "load
    // Rewarded_Android" from a placement. A call with neither id, such as "initialize", stays a
    // bare word.
    for (auto& l : e->transcript().linesOf("ad")) {
      if (l["network"] != network) continue;
      std::string s = l["call"].get<std::string>();
      if (l.contains("unit")) s += " " + l["unit"].get<std::string>();
      if (l.contains("placement")) s += " " + l["placement"].get<std::string>();
      out.push_back(s);
    }
    return out;
  }
  void clearCalls() { e->transcript().clearKept(); }
  bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  SettingsStore store;
  std::unique_ptr<Engine> e;
  test::LogCapture logs;
};

TEST_F(AdManager, FirstManagerStaysAndSurvivesLoads) {
  AdCalls& first = make();
  EXPECT_EQ(AdCalls::instance.get(), &first);
  EXPECT_TRUE(first.gameObject().survivesLoads());
  auto& again = e->createObject("AdCalls").addComponent<AdCalls>();
  // The second manager removes itself during this frame, so the reference to it must not be used
  // afterwards.
  runFrames(*e, 1);
  EXPECT_EQ(AdCalls::instance.get(), &first);
  EXPECT_EQ(e->findObjectsOfType<AdCalls>().size(), 1u);
  (void)again;
  e.reset();
  EXPECT_FALSE(AdCalls::instance) << "the next engine starts without a manager";
}

TEST_F(AdManager, StartUpRequestsEveryUnitInOrder) {
  AdCalls& m = started([](AdCalls& a) { a.TwoBanners = true; });
  // Compares the whole list, so an extra, missing or reordered call fails. Hiding the big banner
  // comes last because it waits for that banner's load to return, while the other requests go out
  // before.
  EXPECT_EQ(
      calls("primary"),
      (std::vector<std::string>{
          "initialize", "loadRewarded ys-primary-app~1001/rewarded",
          "loadInterstitial ys-primary-app~1001/interstitial-1", "loadInterstitial ys-primary-app~1001/interstitial-2",
          "loadInterstitial ys-primary-app~1001/interstitial-3", "createBanner ys-primary-app~1001/banner-1",
          "loadBanner ys-primary-app~1001/banner-1", "createBanner ys-primary-app~1001/big-banner",
          "loadBanner ys-primary-app~1001/big-banner", "createBanner ys-primary-app~1001/banner-2",
          "loadBanner ys-primary-app~1001/banner-2", "hideBanner ys-primary-app~1001/big-banner"}));
  EXPECT_EQ(calls("secondary"),
            (std::vector<std::string>{"initialize", "load Interstitial_Android", "load Rewarded_Android"}));
  EXPECT_TRUE(m.isRewardedAdLoaded);
  EXPECT_TRUE(m.isBigBannerLoaded);
  EXPECT_TRUE(m.bannerView1->isVisible());
  EXPECT_TRUE(m.bannerView2->isVisible());
  EXPECT_FALSE(m.BigBannerView->isVisible()) << "hidden after its load until asked";
  EXPECT_EQ(m.BigBannerView->size(), ads::AdSize::mediumRectangle());
  EXPECT_EQ(m.BigBannerView->position(), ads::BannerPosition::BottomLeft);
  for (auto* s : {m.interstitial1.get(), m.interstitial2.get(), m.interstitial3.get()})
    ASSERT_TRUE(s && s->canShowAd());
  auto infos = logs.infos();
  EXPECT_TRUE(has(infos, "Loading the interstitial ad2."));
  EXPECT_TRUE(has(infos, "Big Banner Ad Loaded"));
  EXPECT_TRUE(has(infos, "Banner Ad 2 Req"));
}

TEST_F(AdManager, TestModeUsesPublishedTestUnits) {
  AdCalls& m = started([](AdCalls& a) { a.TestAds = true; });
  for (auto* id : {&m.Primary_Interstitial_Android, &m.Primary_Interstitial2_Android, &m.Primary_Interstitial3_Android})
    EXPECT_EQ(*id, ads::kPrimaryTestInterstitialId);
  // The three banner fields end up with one and the same id, so in test mode the transcript cannot
  // tell their loads apart.
  for (auto* id : {&m.Primary_Banner_Android1, &m.Primary_Banner_Android2, &m.Primary_Big_Banner_Android})
    EXPECT_EQ(*id, ads::kPrimaryTestBannerId);
  EXPECT_EQ(m.Primary_Rewarded_Android, ads::kPrimaryTestRewardedId);
  EXPECT_TRUE(e->system<ads::SecondaryAdNetwork>().testMode());
  EXPECT_TRUE(has(calls("primary"), std::string("loadBanner ") + ads::kPrimaryTestBannerId));
}

TEST_F(AdManager, InterstitialSlotsInOrder) {
  AdCalls& m = started();
  clearCalls();
  m.showInterstitial();
  EXPECT_EQ(calls("primary"), (std::vector<std::string>{"showInterstitial ys-primary-app~1001/interstitial-1"}));
  runSeconds(*e, 2.1);  // closed: slot 1 reloads
  EXPECT_TRUE(has(logs.infos(), "Interstitial ad1 full screen content closed."));
  // The first ad closes at 2.0 s and its reload is due at 2.5 s. At 2.1 s the slot is therefore
  // empty, and the next request has to take slot 2.
  EXPECT_FALSE(m.interstitial1);
  clearCalls();
  m.showInterstitial();
  EXPECT_EQ(calls("primary"), (std::vector<std::string>{"showInterstitial ys-primary-app~1001/interstitial-2"}));
  runSeconds(*e, 2.6);
  clearCalls();
  // Slot 3 is still loaded and unused, yet slot 1 is chosen: the search begins at the first slot
  // each time instead of going round.
  m.showInterstitial();  // slot 1 is back
  EXPECT_EQ(calls("primary"), (std::vector<std::string>{"showInterstitial ys-primary-app~1001/interstitial-1"}));
}

TEST_F(AdManager, FallsBackToTheSecondaryInterstitialAndReloadsAllSlots) {
  // With a fill of 0 the primary network's loads fail, so its three interstitial slots and the
  // rewarded ad stay empty.
  RunOptions::set("ads.primary.fill", "0");
  AdCalls& m = started();
  EXPECT_TRUE(logs.hasError("interstitial ad1 failed to load an ad with error : No fill."));
  EXPECT_TRUE(logs.hasError("Rewarded ad failed to load an ad with error : No fill."));
  clearCalls();
  m.showInterstitial();
  EXPECT_EQ(calls("secondary"), (std::vector<std::string>{"show Interstitial_Android"}));
  // The same request that falls back to the secondary network also asks for the three primary
  // slots again, before any time has passed.
  EXPECT_EQ(calls("primary"), (std::vector<std::string>{"loadInterstitial ys-primary-app~1001/interstitial-1",
                                                        "loadInterstitial ys-primary-app~1001/interstitial-2",
                                                        "loadInterstitial ys-primary-app~1001/interstitial-3"}));
  runSeconds(*e, 2.1);  // completed: the placement loads again
  EXPECT_TRUE(has(calls("secondary"), "load Interstitial_Android"));
}

TEST_F(AdManager, WithoutSecondaryStartTheFallBackLoadsIt) {
  RunOptions::set("ads.primary.fill", "0");
  // The secondary network does not start, so its placement is not ready to show. The fall-back
  // then logs that nothing was loaded and asks for a load instead.
  RunOptions::set("ads.secondary.init-fail", "1");
  AdCalls& m = started();
  clearCalls();
  m.showInterstitial();
  EXPECT_TRUE(has(logs.infos(), "No Interstital was Loaded"));
  EXPECT_EQ(calls("secondary"), (std::vector<std::string>{"load Interstitial_Android"}));
  EXPECT_EQ(calls("primary").size(), 3u);
}

TEST_F(AdManager, RewardedFromThePrimaryNetwork) {
  AdCalls& m = started();
  int success = 0, fail = 0;
  m.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  EXPECT_TRUE(has(calls("primary"), "showRewarded ys-primary-app~1001/rewarded"));
  // Showing the ad alone earns nothing; the success action has run by 2.1 s, after the 2 s ad.
  EXPECT_EQ(success, 0);
  runSeconds(*e, 2.1);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_TRUE(has(logs.infos(), "Rewarded Ad Reward Given"));
  EXPECT_TRUE(has(logs.infos(), "Rewarded ad full screen content closed."));

  // Shown and closed: marked loaded while the reload is on its way, so nothing answers.
  EXPECT_TRUE(m.isRewardedAdLoaded);
  EXPECT_FALSE(m.rewardedAd);
  // The flag still says loaded but the ad itself is gone, so this request neither shows an ad nor
  // calls either action, even after the reload has had time to arrive.
  m.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  runSeconds(*e, 2.5);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
}

TEST_F(AdManager, RewardedFromTheSecondaryNetworkEvenWhenSkipped) {
  RunOptions::set("ads.primary.fill", "0");
  AdCalls& m = started();
  EXPECT_FALSE(m.isRewardedAdLoaded);
  int success = 0, fail = 0;
  clearCalls();
  m.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  EXPECT_EQ(calls("secondary"), (std::vector<std::string>{"show Rewarded_Android"}));
  runFrames(*e, 1);
  // Presses skip through reflection on the ad screen, one frame after the show. The success action
  // runs within that call, as no further frame passes before the counters are read.
  ASSERT_TRUE(callOperation(*e->findComponentByTypeName("AdScreen"), "skipAd"));
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_TRUE(has(calls("secondary"), "load Rewarded_Android"));
}

TEST_F(AdManager, RewardedFailsAtOnceWhenNoNetworkStarted) {
  // Set before initializeSDK(), so neither network receives even its "initialize" call.
  store.setInt("removeAds", 1);
  AdCalls& m = make();
  m.initializeSDK();
  runSeconds(*e, 1.0);
  EXPECT_TRUE(calls("primary").empty());
  EXPECT_TRUE(calls("secondary").empty());
  int success = 0, fail = 0;
  m.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  // No time has passed since the request, so the fail action must have run inside it. The request
  // still sends a rewarded load to the primary network, and the wait below shows that its outcome
  // does not bring a second answer.
  EXPECT_EQ(fail, 1) << "at once";
  EXPECT_TRUE(has(calls("primary"), "loadRewarded ys-primary-app~1001/rewarded"));
  runSeconds(*e, 1.0);
  EXPECT_EQ(success, 0);
  EXPECT_EQ(fail, 1);
}

TEST_F(AdManager, FailedSecondaryShowAnswersNothing) {
  RunOptions::set("ads.primary.fill", "0");
  RunOptions::set("ads.secondary.fill", "0");
  AdCalls& m = started();
  // Both actions raise the same counter, so an answer of either kind would be noticed.
  int answers = 0;
  m.ShowRewardedAd([&] { ++answers; }, [&] { ++answers; });
  runSeconds(*e, 3.0);
  EXPECT_EQ(answers, 0);
  auto infos = logs.infos();
  EXPECT_TRUE(
      std::any_of(infos.begin(), infos.end(), [](auto& l) { return l.rfind("onSecondaryShowFailure", 0) == 0; }));
}

TEST_F(AdManager, OnlyTheLastPairOfActionsRuns) {
  AdCalls& m = started();
  std::vector<std::string> ran;
  m.ShowRewardedAd([&] { ran.push_back("first success"); }, [&] { ran.push_back("first fail"); });
  // This request comes while the first ad is still showing and replaces the stored pair of
  // actions. When that ad ends, the reward goes to the second caller and neither of the first
  // caller's actions runs.
  m.ShowRewardedAd([&] { ran.push_back("second success"); }, [&] { ran.push_back("second fail"); });
  runSeconds(*e, 2.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"second success"}));
}

TEST_F(AdManager, BigBannerOnlyOnceLoadedAndNeverWhileAdsAreOff) {
  AdCalls& m = make();
  m.showBigBanner();  // nothing yet
  m.initializeSDK();
  // 0.6 s lies between the end of the start at 0.5 s and the end of the load at 1.0 s, so the view
  // exists but is not loaded yet.
  runSeconds(*e, 0.6);
  m.showBigBanner();
  ASSERT_TRUE(m.BigBannerView);
  EXPECT_FALSE(m.isBigBannerLoaded);
  EXPECT_FALSE(has(calls("primary"), "showBanner ys-primary-app~1001/big-banner"));
  runSeconds(*e, 0.6);
  // The two earlier requests were not remembered: the banner is loaded by now, but it stays hidden
  // until showBigBanner() is called again.
  EXPECT_FALSE(m.BigBannerView->isVisible());
  m.showBigBanner();
  EXPECT_TRUE(m.BigBannerView->isVisible());
  m.hideBigBanner();
  EXPECT_FALSE(m.BigBannerView->isVisible());
  store.setInt("removeAds", 1);
  m.showBigBanner();
  EXPECT_FALSE(m.BigBannerView->isVisible());
  m.showInterstitial();
  EXPECT_FALSE(has(calls("primary"), "showInterstitial ys-primary-app~1001/interstitial-1"));
}

TEST_F(AdManager, AdsTurnedOffBeforeTheStartUpStopAfterTheRewardedLoad) {
  AdCalls& m = make();
  m.initializeSDK();
  // Changed while the network is still starting. When the start returns, the rewarded load goes
  // out, but no interstitial or banner is requested.
  store.setInt("removeAds", 1);
  runSeconds(*e, 1.2);
  EXPECT_EQ(calls("primary"), (std::vector<std::string>{"initialize", "loadRewarded ys-primary-app~1001/rewarded"}));
}

TEST_F(AdManager, RemoveBannerDestroysBothViewsAndKeepsTheFields) {
  AdCalls& m = started([](AdCalls& a) { a.TwoBanners = true; });
  m.RemoveBanner();
  // Destroying a view leaves its field set, so a non-null field does not mean that there is a
  // banner on screen.
  ASSERT_TRUE(m.bannerView1 && m.bannerView2);
  EXPECT_FALSE(m.bannerView1->isVisible());
  EXPECT_FALSE(m.bannerView2->isVisible());
  EXPECT_TRUE(has(calls("primary"), "destroyBanner ys-primary-app~1001/banner-2"));
}

TEST_F(AdManager, WiredFromASceneFile) {
  e = std::make_unique<Engine>();
  e->transcript().keepInMemory(true);
  // Fields are matched by name and the enumerations are given as numbers: position 5 arrives as
  // BottomRight and banner type 1 as the smart banner.
  e->activateScene(parseSceneText(R"({"name": "Splash", "objects": [{"name": "AdCalls", "components": [
      {"type": "AdCalls", "fields": {"TwoBanners": true, "_bannerType": 1, "_bannerPosition2": 5,
       "Primary_Banner_Android2": "unit-b2", "secondaryGameIdAndroid": "77"}}]}]})",
                                  "splash.json", e->contentDir()));
  runFrames(*e, 1);
  ASSERT_TRUE(AdCalls::instance);
  AdCalls& m = *AdCalls::instance;
  m.initializeSDK();
  runSeconds(*e, 1.2);
  ASSERT_TRUE(m.bannerView2);
  EXPECT_EQ(m.bannerView2->unitId(), "unit-b2");
  EXPECT_EQ(m.bannerView2->position(), ads::BannerPosition::BottomRight);
  EXPECT_EQ(m.bannerView2->size(), ads::AdSize::smartBanner());
  EXPECT_EQ(e->system<ads::SecondaryAdNetwork>().gameId(), "77");
}

TEST_F(AdManager, SameSeedAndActionsGiveTheSameTranscript) {
  // At a fill of one half both outcomes of a load are possible, so equal transcripts show that the
  // random choices repeat.
  RunOptions::set("ads.primary.fill", "0.5");
  RunOptions::set("ads.secondary.fill", "0.5");
  auto run = [&] {
    // Captures the log of a single run; the fixture's own capture lasts for the whole test and
    // would mix the two runs.
    test::LogCapture runLogs;
    AdCalls& m = started();
    for (int i = 0; i < 4; ++i) {
      m.showInterstitial();
      runSeconds(*e, 2.5);
    }
    m.ShowRewardedAd([] { log::info("rewarded"); }, [] { log::info("not rewarded"); });
    runSeconds(*e, 3.0);
    std::string dump;
    for (auto& l : e->transcript().lines()) dump += l.dump() + "\n";
    for (auto& l : runLogs.infos()) dump += l + "\n";
    for (auto& l : runLogs.errors()) dump += l + "\n";
    // Ends the run's engine, and with it the manager instance, so the second run starts from the
    // same state as the first.
    e.reset();
    return dump;
  };
  const std::string first = run();
  EXPECT_EQ(first, run());
  EXPECT_NE(first.find("No fill"), std::string::npos) << "both outcomes of a load occur";
}

TEST_F(AdManager, ShowFailuresAreCaughtAndLogged) {
  AdCalls& m = make();
  // The store is missing for this one call and is put back before the next, so the two failures
  // are tested separately.
  SettingsStore::setCurrent(nullptr);  // reading the ads-off flag fails
  m.showInterstitial();
  SettingsStore::setCurrent(&store);
  // A caller's action that fails inside the request (an unwired panel).
  m.ShowRewardedAd([] {},
                   [] {
                     // An empty reference fails when it is used. No network has started, so the
                     // fail action runs inside ShowRewardedAd(), and the manager itself has to
                     // catch the failure.
                     Ref<SceneObject> unwired;
                     unwired->setActive(true);
                   });
  EXPECT_TRUE(has(logs.infos(), "Inside Show Rewarded Exception"));
  EXPECT_TRUE(logs.errors().empty()) << "nothing reaches the dispatch guard";
}

}  // namespace
}  // namespace ys
