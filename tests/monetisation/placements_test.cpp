/*
 * Drives the game's static ad and analytics calls against simulated ad networks and reads the
 * results back from the engine's transcript. A typical test adds the ad manager component, gives
 * the consent answer, lets enough time pass for both networks to start and then asks for
 * placements. Run options, the current settings store and the first-time flag are global, so the
 * fixture sets them anew before each of its tests. The last two tests do without the fixture: one
 * checks how numbers are written, the other a timer that hides an overlay.
 */
#include <gtest/gtest.h>

#include "monetisation/ad_calls.h"
#include "monetisation/analytics.h"
#include "monetisation/disable_ad_ui.h"
#include "monetisation/velmo_ad_handler.h"
#include "platform/core/run_options.h"
#include "platform/core/scene_file.h"
#include "platform/store/settings_store.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

using test::runFrames;
using test::runSeconds;
using Json = nlohmann::json;

class Placements : public ::testing::Test {
 protected:
  void SetUp() override {
    // Options outlive a test, so leftovers are cleared before the two latencies are set.
    RunOptions::clear();
    RunOptions::set("ads.primary.latency", "0.5");
    RunOptions::set("ads.secondary.latency", "0.5");
    SettingsStore::setCurrent(&store);
    GameConstants::firstTimeCheck = false;
    e.transcript().keepInMemory(true);
  }
  void TearDown() override {
    RunOptions::clear();
    SettingsStore::setCurrent(nullptr);
  }
  // Runs one frame before returning, so the component has been through the loop once when a test
  // starts calling the handler.
  AdCalls& manager() {
    auto& m = e.createObject("AdCalls").addComponent<AdCalls>();
    runFrames(e, 1);
    return m;
  }
  std::vector<std::string> adCalls() {
    std::vector<std::string> out;
    for (auto& l : e.transcript().linesOf("ad"))
      out.push_back(l["network"].get<std::string>() + " " + l["call"].get<std::string>());
    return out;
  }
  // Each line is copied, so the erase leaves the kept transcript alone. Without t, frame and kind,
  // events can be compared whatever the frame they were sent in.
  std::vector<Json> analytics() {
    std::vector<Json> out;
    for (auto l : e.transcript().linesOf("analytics")) {
      for (const char* k : {"t", "frame", "kind"}) l.erase(k);
      out.push_back(l);
    }
    return out;
  }
  size_t count(const std::vector<std::string>& v, const std::string& s) const {
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
  }

  // Declared before the engine, so it is destroyed after it.
  SettingsStore store;
  Engine e;
};

// Each 1.2 s wait covers both 0.5 s latencies even if they run one after the other (1.0 s). The
// second answer differs from the first to show that it changes nothing: each network starts once
// and the consent stays false.
TEST_F(Placements, FirstConsentAnswerStartsEverythingOncePerRun) {
  manager();
  VelmoAdHandler::initializeSDK(false);
  runSeconds(e, 1.2);
  VelmoAdHandler::initializeSDK(true);  // the panel accepted later in the same run
  runSeconds(e, 1.2);
  auto calls = adCalls();
  EXPECT_EQ(count(calls, "primary initialize"), 1u);
  EXPECT_EQ(count(calls, "secondary initialize"), 1u);
  EXPECT_EQ(count(calls, "secondary setMetaData"), 1u);
  EXPECT_EQ(calls.front(), "secondary setMetaData") << "consent goes out before the networks start";
  EXPECT_EQ(e.system<ads::SecondaryAdNetwork>().metaData().at("gdpr").at("consent"), false);
  EXPECT_EQ(analytics(), (std::vector<Json>{{{"category", "user"}}}));
  EXPECT_TRUE(GameConstants::firstTimeCheck);
}

// The flag is stored before the manager exists. Starting leaves one user event, and the second
// initializeSDK adds none, so the count stays 1.
TEST_F(Placements, StoredAdsOffFlagStartsOnlyAnalytics) {
  store.setInt("removeAds", 1);
  manager();
  VelmoAdHandler::initializeSDK(true);
  runSeconds(e, 1.2);
  VelmoAdHandler::showPlayButtonInterstitial();
  VelmoAdHandler::showExitInterstitial();
  VelmoAdHandler::showSuccessInterstitial();
  VelmoAdHandler::showFailureInterstitial();
  VelmoAdHandler::showPauseInterstitial();
  VelmoAdHandler::showMREC();
  VelmoAdHandler::hideMREC();
  EXPECT_TRUE(adCalls().empty()) << "no ad network is started or called";
  EXPECT_EQ(analytics(), (std::vector<Json>{{{"category", "user"}}}));
  VelmoAdHandler::initializeSDK(false);
  EXPECT_EQ(analytics().size(), 1u);
}

// The consent metadata still goes out, but with no manager neither network is initialized. The
// first call settles the run: adding a manager and calling initializeSDK again leaves the single
// recorded ad call as it was.
TEST_F(Placements, WithoutAManagerAnalyticsStillStart) {
  VelmoAdHandler::initializeSDK(true);
  VelmoAdHandler::showPauseInterstitial();
  VelmoAdHandler::showMREC();
  runSeconds(e, 1.0);
  EXPECT_EQ(adCalls(), (std::vector<std::string>{"secondary setMetaData"}));
  EXPECT_EQ(analytics().size(), 1u);
  AdCalls& m = manager();
  VelmoAdHandler::initializeSDK(true);
  runSeconds(e, 1.0);
  EXPECT_EQ(adCalls().size(), 1u) << "ads stay off for the rest of the run";
  (void)m;
}

TEST_F(Placements, EveryPlacementShowsEachTimeAndTheBigBannerFollows) {
  AdCalls& m = manager();
  VelmoAdHandler::initializeSDK(true);
  runSeconds(e, 1.2);
  // Drops the start-up calls, so the exact lists below hold only what the placements caused.
  e.transcript().clearKept();
  VelmoAdHandler::showPauseInterstitial();
  VelmoAdHandler::showMREC();
  EXPECT_EQ(adCalls(), (std::vector<std::string>{"primary showInterstitial", "primary showBanner"}));
  EXPECT_TRUE(m.BigBannerView->isVisible());
  VelmoAdHandler::hideMREC();
  EXPECT_FALSE(m.BigBannerView->isVisible());
  VelmoAdHandler::showBanner();
  VelmoAdHandler::hideBanner();
  EXPECT_FALSE(m.bannerView1->isVisible());
  // Emptied again, so that entry 0 below is the success interstitial and not the pause one.
  e.transcript().clearKept();
  VelmoAdHandler::showSuccessInterstitial();  // slot 1 is on screen: the next slot
  EXPECT_EQ(adCalls(), (std::vector<std::string>{"primary showInterstitial"}));
  EXPECT_EQ(e.transcript().linesOf("ad")[0]["unit"], m.Primary_Interstitial2_Android);
}

// Each scene gets an engine of its own, since each run is quit once. For GamePlay the event id
// reads GameExitted:GamePlay:1.
TEST_F(Placements, QuitReportsTheActiveScene) {
  for (const char* scene : {"GamePlay", "MainMenu"}) {
    Engine run;
    run.transcript().keepInMemory(true);
    run.createObject("AdCalls").addComponent<AdCalls>();
    SceneDesc desc;
    desc.name = scene;
    run.activateScene(desc);
    runFrames(run, 2);
    run.quit();
    auto events = run.transcript().linesOf("analytics");
    ASSERT_EQ(events.size(), 1u) << scene;
    EXPECT_EQ(events[0]["event_id"], std::string("GameExitted:") + scene + ":1");
  }
}

// The three level calls give two events each, the rewarded calls one ad event each and GameOver
// one session end: 3 x 2 + 2 + 1 = 9, compared in order. The level number is both the score and
// the last part of the design id.
TEST_F(Placements, LevelEventsSendProgressionThenDesign) {
  Analytics::LogLevelStart(3);
  Analytics::LogLevelComplete(8);
  Analytics::LogLevelFail(2);
  Analytics::rewardedVideoFailed("GamePlay", 4);
  Analytics::rewardGivenToUser("GamePlay", 5);
  Analytics::GameOver();
  auto progression = [](const char* status, const char* name, int score) {
    return Json{{"category", "progression"},
                {"event_status", status},
                {"progression01", name},
                {"progression02", "Level"},
                {"score", score}};
  };
  auto design = [](const char* id) { return Json{{"category", "design"}, {"event_id", id}}; };
  EXPECT_EQ(analytics(), (std::vector<Json>{progression("Start", "LevelStart", 3),
                                            design("LevelStart:levelNumber:3"),
                                            progression("Complete", "LevelComplete", 8),
                                            design("LevelComplete:levelNumber:8"),
                                            progression("Fail", "LevelFail", 2),
                                            design("LevelFail:levelNumber:2"),
                                            {{"category", "ad"},
                                             {"action", "FailedShow"},
                                             {"ad_type", "RewardedVideo"},
                                             {"ad_sdk_name", "GamePlay"},
                                             {"ad_placement", "4"}},
                                            {{"category", "ad"},
                                             {"action", "RewardReceived"},
                                             {"ad_type", "RewardedVideo"},
                                             {"ad_sdk_name", "GamePlay"},
                                             {"ad_placement", "5"}},
                                            {{"category", "session_end"}}}));
}

// A whole float loses its decimal point but keeps its sign, while 2.5 keeps its fraction.
TEST(AnalyticsValue, WholeNumbersWithoutAFraction) {
  std::pair<float, const char*> table[] = {{3.0f, "3"},   {1.0f, "1"},     {0.0f, "0"},
                                           {-2.0f, "-2"}, {120.0f, "120"}, {2.5f, "2.5"}};
  for (auto [v, text] : table) EXPECT_EQ(Analytics::valueText(v), text) << v;
}

// The wait is 1 s of game time: still shown at 0.9 s, hidden at 1.0 s.
TEST(DisableAdUi, HidesItsObjectAfterGameTime) {
  Engine e;
  auto& o = e.createObject("adOverlay");
  o.addComponent<DisableAdUi>();
  runSeconds(e, 0.9);
  EXPECT_TRUE(o.activeSelf());
  runSeconds(e, 0.1);
  EXPECT_FALSE(o.activeSelf());

  e.setTimeScale(0.0f);
  o.setActive(true);
  runSeconds(e, 3.0);
  EXPECT_TRUE(o.activeSelf()) << "the wait stands still at time scale 0";
  e.setTimeScale(1.0f);
  // Uses up half the wait before the object goes off and on. If that half still counted, 0.5 + 0.9
  // = 1.4 s would have hidden it by the next check.
  runSeconds(e, 0.5);
  o.setActive(false);
  o.setActive(true);  // shown again: the wait starts over
  runSeconds(e, 0.9);
  EXPECT_TRUE(o.activeSelf());
  runSeconds(e, 0.1);
  EXPECT_FALSE(o.activeSelf());
}

}  // namespace
}  // namespace ys
