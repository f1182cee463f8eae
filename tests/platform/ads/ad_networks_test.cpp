/*
 * Tests the two simulated ad networks through their public calls: starting, loading, showing
 * full-screen ads and banners, and the callbacks each step gives. Run options decide latency,
 * fill, start failures and how long an ad stays up, so they are set before the engine that is to
 * use them is made. Time moves only when a test runs frames, which lets it look just before and
 * just after a result is due. Both networks share one cover that hides the game while an ad is up,
 * and their calls are recorded in the engine's transcript.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ads/primary_ads.h"
#include "platform/ads/secondary_ads.h"
#include "platform/core/reflection.h"
#include "platform/core/run_options.h"
#include "platform/ui/button.h"
#include "support/test_support.h"

namespace ys::ads {
namespace {

using test::runFrames;
using test::runSeconds;

// The engine is made by the test and not in SetUp, which leaves room to change options first and
// to play several runs in one test.
class AdNetworks : public ::testing::Test {
 protected:
  void SetUp() override {
    RunOptions::clear();
    RunOptions::set("ads.primary.latency", "0.5");
    RunOptions::set("ads.secondary.latency", "0.5");
    RunOptions::set("ads.show-seconds", "2");
  }
  void TearDown() override { RunOptions::clear(); }
  // Assigning over a live engine would build the new one while the old one still exists, so tests
  // that need another run call e.reset() first.
  void makeEngine() {
    e = std::make_unique<Engine>();
    e->transcript().keepInMemory(true);
  }
  std::vector<std::string> calls(const char* network) const {
    std::vector<std::string> out;
    for (auto& l : e->transcript().linesOf("ad"))
      if (l["network"] == network) out.push_back(l["call"].get<std::string>());
    return out;
  }
  // The 0.6 s go past the 0.5 s latency, so the start has been decided on return. With init-fail
  // set it has failed, and the load table below relies on that.
  void startPrimary() {
    PrimaryAds::initialize({});
    runSeconds(*e, 0.6);
  }
  std::unique_ptr<Engine> e;
};

// The initialization callback runs on a thread other than the main one. Work that must run on the
// main thread is handed over with runOnNextFrame, and the test compares thread ids to prove both
// halves.
TEST_F(AdNetworks, PrimaryStartsOnAnotherThreadAndHandsOverToTheMainThread) {
  makeEngine();
  const auto mainThread = std::this_thread::get_id();
  std::thread::id callbackThread, actionThread;
  uint64_t actionFrame = 0;
  PrimaryAds::initialize([&](InitializationStatus status) {
    callbackThread = std::this_thread::get_id();
    EXPECT_TRUE(status.started);
    PrimaryAds::runOnNextFrame([&] {
      actionThread = std::this_thread::get_id();
      actionFrame = e->frameCount();
    });
  });
  runSeconds(*e, 0.45);
  // The frame number is still at its initial 0, so the handed-over action has not run after 0.45
  // s.
  EXPECT_EQ(actionFrame, 0u) << "not before the network's latency";
  EXPECT_NE(e->findSystem<PrimaryAdNetwork>()->phase(), PrimaryAdNetwork::Phase::Started);
  runSeconds(*e, 0.1);
  EXPECT_NE(callbackThread, mainThread);
  EXPECT_EQ(actionThread, mainThread);
  // 0.5 s at 60 frames per second is 30 frames.
  EXPECT_EQ(actionFrame, 30u) << "the frame whose unscaled time reaches the due time";
  EXPECT_EQ(e->findSystem<PrimaryAdNetwork>()->phase(), PrimaryAdNetwork::Phase::Started);
}

// Three calls before the start is done and one after it give four recorded calls but a single
// callback. In the second run each start fails, so the later call is a real new try and its
// callback is heard as well.
TEST_F(AdNetworks, APrimaryStartIsOncePerRunUnlessItFailed) {
  makeEngine();
  std::atomic<int> started{0};
  for (int i = 0; i < 3; ++i) PrimaryAds::initialize([&](InitializationStatus) { ++started; });
  runSeconds(*e, 0.6);
  PrimaryAds::initialize([&](InitializationStatus) { ++started; });
  runSeconds(*e, 0.6);
  EXPECT_EQ(started.load(), 1);
  EXPECT_EQ(calls("primary"), (std::vector<std::string>(4, "initialize"))) << "every call is still seen";

  // Set before the next engine is made, so that its network starts under the failure option.
  RunOptions::set("ads.primary.init-fail", "1");
  e.reset();
  makeEngine();
  std::atomic<int> failed{0};
  // Adds 1 only when the status says the network did not start.
  PrimaryAds::initialize([&](InitializationStatus s) { failed += !s.started; });
  runSeconds(*e, 0.6);
  EXPECT_EQ(e->findSystem<PrimaryAdNetwork>()->phase(), PrimaryAdNetwork::Phase::Failed);
  PrimaryAds::initialize([&](InitializationStatus s) { failed += !s.started; });
  runSeconds(*e, 0.6);
  EXPECT_EQ(failed.load(), 2) << "a failed start may be tried again";
}

// Each row gets its own engine. An empty unit id, a failed start and a missing start are errors in
// their own right even though fill is 1 in those rows. No outcome, error or ad, arrives before the
// 0.5 s latency: nothing after 0.4 s, the answer by 0.6 s.
TEST_F(AdNetworks, LoadOutcomesAfterTheLatency) {
  struct Case {
    const char* fill;
    bool initFail;
    bool start;
    const char* unit;
    const char* error;  // nullptr: an ad
  } cases[] = {
      {"1", false, true, "unit-a", nullptr},
      {"0", false, true, "unit-a", "No fill."},
      {"1", false, true, "", "Invalid ad unit id."},
      {"1", true, true, "unit-a", "The network failed to start."},
      {"1", false, false, "unit-a", "The network has not started."},
  };
  for (auto& c : cases) {
    RunOptions::set("ads.primary.fill", c.fill);
    RunOptions::set("ads.primary.init-fail", c.initFail ? "true" : "false");
    makeEngine();
    if (c.start) startPrimary();
    std::optional<std::string> error;
    bool called = false, gotAd = false;
    InterstitialAd::load(c.unit, AdRequest{}, [&](std::unique_ptr<InterstitialAd> ad, std::optional<LoadAdError> err) {
      called = true;
      gotAd = ad != nullptr;
      if (err) error = err->getMessage();
    });
    runSeconds(*e, 0.4);
    EXPECT_FALSE(called) << c.fill << c.unit;
    runSeconds(*e, 0.2);
    ASSERT_TRUE(called);
    // An ad and an error exclude each other: a row with no error text must deliver an ad, and the
    // other rows must deliver none.
    EXPECT_EQ(gotAd, c.error == nullptr);
    EXPECT_EQ(error.value_or(""), c.error ? c.error : "");
    e.reset();
  }
}

// Follows one rewarded ad to its natural end and a second one to a skip. The owner of the ad
// object keeps it through the show, because the callbacks hang on it.
TEST_F(AdNetworks, FullScreenAdCoversUntilClosedAndRewardsOnlyWhenWatched) {
  makeEngine();
  startPrimary();
  std::unique_ptr<RewardedAd> ad;
  RewardedAd::load("rewarded", AdRequest{},
                   [&](std::unique_ptr<RewardedAd> a, std::optional<LoadAdError>) { ad = std::move(a); });
  runSeconds(*e, 0.6);
  ASSERT_TRUE(ad && ad->canShowAd());
  std::vector<std::string> events;
  ad->onAdFullScreenContentClosed = [&] { events.push_back("closed"); };
  ad->show([&](Reward) { events.push_back("reward"); });
  // The ad is spent as soon as show is called, and the cover is up at once. The AdScreen object is
  // looked for only after a frame.
  EXPECT_FALSE(ad->canShowAd());
  EXPECT_TRUE(e->system<AdCover>().covering());
  runFrames(*e, 1);
  ASSERT_NE(e->find("AdScreen"), nullptr);
  // Goes past the 2 s of ads.show-seconds. The reward comes before the close callback, so code
  // that reacts to the close already knows whether the reward was given.
  runSeconds(*e, 2.1);
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_FALSE(e->system<AdCover>().covering());
  runFrames(*e, 1);
  EXPECT_EQ(e->find("AdScreen"), nullptr);

  // The repeated call is still recorded, which is why showRewarded stands twice in a row in the
  // list at the end, but neither callback fires again.
  ad->show([&](Reward) { events.push_back("reward again"); });
  EXPECT_EQ(events.size(), 2u) << "a shown ad does not show again";

  std::unique_ptr<RewardedAd> second;
  RewardedAd::load("rewarded", AdRequest{},
                   [&](std::unique_ptr<RewardedAd> a, std::optional<LoadAdError>) { second = std::move(a); });
  runSeconds(*e, 0.6);
  events.clear();
  second->onAdFullScreenContentClosed = [&] { events.push_back("closed"); };
  second->show([&](Reward) { events.push_back("reward"); });
  runFrames(*e, 1);
  // Finds the component by type name and calls the operation by name, so the test needs no header
  // for the screen's class.
  ASSERT_TRUE(callOperation(*e->find("AdScreen")->componentOfType("AdScreen"), "skipAd"));
  EXPECT_EQ(events, (std::vector<std::string>{"closed"})) << "skipped: no reward";
  EXPECT_EQ(calls("primary"), (std::vector<std::string>{"initialize", "loadRewarded", "showRewarded", "showRewarded",
                                                        "loadRewarded", "showRewarded"}));
}

TEST_F(AdNetworks, TheCloseButtonClosesAsWatched) {
  // With 0 the ad has no end of its own: it is still up after 30 s and waits for the button.
  // Closing it that way counts as watched, unlike skipAd.
  RunOptions::set("ads.show-seconds", "0");
  makeEngine();
  startPrimary();
  std::unique_ptr<RewardedAd> ad;
  RewardedAd::load("rewarded", AdRequest{},
                   [&](std::unique_ptr<RewardedAd> a, std::optional<LoadAdError>) { ad = std::move(a); });
  runSeconds(*e, 0.6);
  std::vector<std::string> events;
  ad->onAdFullScreenContentClosed = [&] { events.push_back("closed"); };
  ad->show([&](Reward) { events.push_back("reward"); });
  runSeconds(*e, 30.0);
  EXPECT_TRUE(events.empty()) << "stays until closed";
  SceneObject* close = e->find("AdScreen/closeButton");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->getComponent<Button>()->press());
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"}));
}

// The ad object is destroyed while its ad is on screen. By 2.5 s, past the 2 s show time, the
// close callback must not have run and the cover must be gone, or the game would stay hidden.
TEST_F(AdNetworks, DestroyedAdStaysSilent) {
  makeEngine();
  startPrimary();
  std::unique_ptr<InterstitialAd> ad;
  InterstitialAd::load("i", AdRequest{},
                       [&](std::unique_ptr<InterstitialAd> a, std::optional<LoadAdError>) { ad = std::move(a); });
  runSeconds(*e, 0.6);
  bool closed = false;
  ad->onAdFullScreenContentClosed = [&] { closed = true; };
  ad->show();
  ad.reset();
  runSeconds(*e, 2.5);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(e->system<AdCover>().covering());
}

TEST_F(AdNetworks, BannersShowOnceLoadedUntilHiddenOrDestroyed) {
  makeEngine();
  startPrimary();
  BannerView view("banner", AdSize::banner(), BannerPosition::BottomLeft);
  int loads = 0;
  view.onBannerAdLoaded = [&] { ++loads; };
  // The wish to be shown is remembered: once the load below is done the banner appears without a
  // second show.
  view.show();
  EXPECT_FALSE(view.isVisible()) << "nothing to show before a load";
  view.loadAd(AdRequest{});
  runSeconds(*e, 0.6);
  EXPECT_EQ(loads, 1);
  ASSERT_EQ(e->system<PrimaryAdNetwork>().visibleBanners().size(), 1u);
  EXPECT_EQ(e->system<PrimaryAdNetwork>().visibleBanners()[0].position, BannerPosition::BottomLeft);
  // Hiding keeps the loaded ad, so show brings it back with no new load. After destroy, show has
  // no effect.
  view.hide();
  EXPECT_TRUE(e->system<PrimaryAdNetwork>().visibleBanners().empty());
  view.show();
  EXPECT_TRUE(view.isVisible());
  view.destroy();
  view.show();
  EXPECT_FALSE(view.isVisible());
}

// Writes the callbacks of all three listener interfaces into one list, so a test can check their
// order across starting, loading and showing. A failed load keeps its message, a failed show only
// its error number.
class Listener : public SecondaryInitializationListener, public SecondaryLoadListener, public SecondaryShowListener {
 public:
  std::vector<std::string> heard;
  void onInitializationComplete() override { heard.push_back("init"); }
  void onInitializationFailed(SecondaryInitError, const std::string&) override { heard.push_back("initFailed"); }
  void onAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
  void onAdFailedToLoad(const std::string& p, SecondaryLoadError, const std::string& m) override {
    heard.push_back("loadFailed " + p + " " + m);
  }
  void onShowFailure(const std::string& p, SecondaryShowError e, const std::string&) override {
    heard.push_back("showFailed " + p + " " + std::to_string(static_cast<int>(e)));
  }
  void onShowStart(const std::string& p) override { heard.push_back("start " + p); }
  void onShowClick(const std::string& p) override { heard.push_back("click " + p); }
  void onShowComplete(const std::string& p, ShowCompletionState s) override {
    heard.push_back("complete " + p + (s == ShowCompletionState::Completed ? " completed" : " skipped"));
  }
};

// Show error 0 comes back before the network has started, 1 when the placement has no loaded ad.
// Answers come in later frames and not inside the call, so a caller is not re-entered. A show uses
// up the load, which is why the third show of the interstitial fails again with 1.
TEST_F(AdNetworks, SecondaryPlacementsLoadShowAndComplete) {
  makeEngine();
  Listener l;
  SecondaryAds::show("Interstitial_Android", &l);
  SecondaryAds::initialize("5012345", true, &l);
  EXPECT_TRUE(l.heard.empty()) << "never inside the call";
  runSeconds(*e, 0.6);
  ASSERT_TRUE(SecondaryAds::isInitialized());
  EXPECT_TRUE(e->system<SecondaryAdNetwork>().testMode());
  SecondaryAds::show("Interstitial_Android", &l);
  SecondaryAds::load("Interstitial_Android", &l);
  SecondaryAds::load("Rewarded_Android", &l);
  runSeconds(*e, 0.6);
  SecondaryAds::show("Interstitial_Android", &l);
  runFrames(*e, 1);
  // The frame before this lets the show begin, so start is heard before click.
  e->system<AdCover>().click();
  runSeconds(*e, 2.1);
  SecondaryAds::show("Interstitial_Android", &l);  // consumed by the first show
  SecondaryAds::show("Rewarded_Android", &l);
  runFrames(*e, 1);
  e->system<AdCover>().finish(CoverEnd::Skipped);
  runFrames(*e, 1);
  EXPECT_EQ(l.heard,
            (std::vector<std::string>{"showFailed Interstitial_Android 0", "init", "showFailed Interstitial_Android 1",
                                      "loaded Interstitial_Android", "loaded Rewarded_Android",
                                      "start Interstitial_Android", "click Interstitial_Android",
                                      "complete Interstitial_Android completed", "showFailed Interstitial_Android 1",
                                      "start Rewarded_Android", "complete Rewarded_Android skipped"}));
}

// After a failed start, a load is answered with an error within two frames.
TEST_F(AdNetworks, SecondaryStartFailureAndForgottenListener) {
  RunOptions::set("ads.secondary.init-fail", "1");
  makeEngine();
  Listener l;
  SecondaryAds::initialize("5012345", false, &l);
  runSeconds(*e, 0.6);
  EXPECT_FALSE(SecondaryAds::isInitialized());
  SecondaryAds::load("Rewarded_Android", &l);
  runFrames(*e, 2);
  EXPECT_EQ(l.heard,
            (std::vector<std::string>{"initFailed", "loadFailed Rewarded_Android The network has not started."}));

  Listener gone;
  SecondaryAds::load("Rewarded_Android", &gone);
  // The network holds a plain pointer to the listener while an answer is pending. Forgetting it
  // drops that answer, which must happen before such a listener is destroyed.
  SecondaryAds::forgetListener(&gone);
  runFrames(*e, 2);
  EXPECT_TRUE(gone.heard.empty());
}

// Fill 0.5 makes the outcome of each load a random draw, and two runs with the same options must
// draw alike. Both the results and the transcript lines go into the compared text.
TEST_F(AdNetworks, SameSeedSameTranscript) {
  RunOptions::set("ads.primary.fill", "0.5");
  auto run = [&] {
    makeEngine();
    startPrimary();
    std::string dump;
    for (int i = 0; i < 8; ++i)
      InterstitialAd::load("u" + std::to_string(i), AdRequest{},
                           [&dump](std::unique_ptr<InterstitialAd> ad, std::optional<LoadAdError>) {
                             dump += ad ? "filled\n" : "empty\n";
                           });
    runSeconds(*e, 1.0);
    for (auto& l : e->transcript().lines()) dump += l.dump() + "\n";
    // Ends the engine while dump, which the load callbacks hold by reference, is still alive.
    e.reset();
    return dump;
  };
  const std::string first = run();
  EXPECT_EQ(first, run());
  // Both outcomes must occur, or equal runs would say nothing about the draws.
  EXPECT_NE(first.find("filled"), std::string::npos);
  EXPECT_NE(first.find("empty"), std::string::npos);
}

}  // namespace
}  // namespace ys::ads
