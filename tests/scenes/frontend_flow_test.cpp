// The front end as a player meets it: splash, consent, main menu, the selection screens, level
// selection and the way into a level and back, played headless and read from the transcript.
#include "scenes/frontend_run.h"

namespace ys::test {
namespace {

using Flow = FrontEndRun;

// The tests press these at 4.0 s, about a second after the main menu has come in at 3.02 s.
constexpr const char* kAccept = "consent/privacyPanel/box/acceptBtn";
constexpr const char* kDecline = "consent/privacyPanel/box/declineBtn";

// Within two frames: a key arrives a frame after the script presses it.
MATCHER_P(Near, expected, "") { return std::abs(arg - expected) < 0.04; }

TEST_F(Flow, TheSplashLeadsToTheConsentScreenAndAcceptingStartsAdsAndAnalyticsForGood) {
  // Back is pressed between the arrival of the menu and the answer, while the consent panel is
  // still up.
  auto t = run("", {key(3.5, "Back"), click(4.0, kAccept), quit(5.0)});
  EXPECT_EQ(scenes(t), (std::vector<std::string>{"Splash", "MainMenu"}));
  EXPECT_THAT(timeOf(t, "scene", "name", "MainMenu"), Near(3.02)) << "index 1 of the list, 3 s after the start";
  EXPECT_EQ(countBefore(t, "ad", 4.0), 0u) << "no ad network is touched before the answer";
  EXPECT_EQ(countBefore(t, "analytics", 4.0), 0u) << "no analytics event before the answer";
  EXPECT_FALSE(panelShown(t, "panels/exitPanel")) << "Back does nothing while the consent panel is up";
  EXPECT_THAT(timeOf(t, "store", "key", "privacy"), Near(4.0));
  EXPECT_EQ(first(t, "store", "key", "privacy")["value"], 1);
  // Setting the value and saving the store are separate transcript lines. Both must come with the
  // click, as the next start depends on the stored answer.
  EXPECT_THAT(timeOf(t, "store", "save", true), Near(4.0));
  EXPECT_THAT(timeOf(t, "ad", "call", "initialize"), Near(4.0));
  EXPECT_EQ(first(t, "ad", "call", "setMetaData")["entries"]["consent"], true);
  EXPECT_THAT(timesOf(t, "log", "text", "Analytics initialize"), testing::ElementsAre(Near(4.0), Near(4.3)))
      << "started with the answer, and again 0.3 s later";

  // The next start answers by itself: ads and analytics start with the main menu, and Back now
  // asks for the exit interstitial and opens the exit panel.
  auto again = run("", {key(4.5, "Back"), quit(5.5)});
  // The menu's own time is the reference here, because ads and analytics now start with the scene
  // and not with a click.
  const double menu = timeOf(again, "scene", "name", "MainMenu");
  EXPECT_TRUE(panelShown(again, "consent/privacyPanel", false));
  EXPECT_THAT(timeOf(again, "ad", "call", "initialize"), Near(menu));
  EXPECT_THAT(timesOf(again, "log", "text", "Analytics initialize"),
              testing::ElementsAre(Near(menu), Near(menu + 0.3)));
  EXPECT_THAT(timeOf(again, "panel", "path", "panels/exitPanel"), Near(4.5));
  EXPECT_THAT(timeOf(again, "ad", "call", "showInterstitial"), Near(4.5));
  // Compared exactly and not with Near: both lines must come from the same frame.
  EXPECT_EQ(first(again, "log", "text", "Screen Enabled")["t"], first(again, "panel", "path", "panels/exitPanel")["t"]);
}

TEST_F(Flow, DecliningStartsBothWithoutConsentStoresNothingAndAsksAgainNextStart) {
  auto t = run("", {click(4.0, kDecline), key(4.5, "Back"), quit(5.0)});
  EXPECT_EQ(countBefore(t, "ad", 4.0), 0u);
  // A decline starts the ad network as well; what differs is the consent entry handed over as
  // metadata.
  EXPECT_EQ(first(t, "ad", "call", "setMetaData")["entries"]["consent"], false);
  EXPECT_THAT(timeOf(t, "ad", "call", "initialize"), Near(4.0));
  EXPECT_THAT(timeOf(t, "analytics", "category", "user"), Near(4.0));
  // A search that matches no line gives a null value, so this says the key was never written.
  EXPECT_TRUE(first(t, "store", "key", "privacy").is_null());
  EXPECT_TRUE(panelShown(t, "consent/privacyPanel", false));
  EXPECT_FALSE(panelShown(t, "panels/exitPanel")) << "after a decline Back stays idle";

  auto again = run("", {quit(5.0)});
  EXPECT_TRUE(of(again, "ad").empty()) << "the panel waits for an answer again";
  EXPECT_TRUE(of(again, "analytics").empty()) << "nothing, not even the quit, reaches analytics";
  // The false argument looks for a line that hides the panel. Expecting none means the panel is
  // still up at the quit, whereas line of thought after a decline above is the reverse: there the
  // hiding must be found.
  EXPECT_FALSE(panelShown(again, "consent/privacyPanel", false));
}

TEST_F(Flow, PlayGoesToLevelSelectionThenALevelAndBackToAWorkingMainMenu) {
  // Level 4 is tried twice while locked, once by calling selectLevel directly and once by its
  // button, so the check cannot live in the button alone. Level 2 is then opened for real, its
  // dialog closed, the game paused and left through the menu button.
  auto t = run("--store privacy=1 --store unlockedLevels=3 --opt ads.show-seconds=0.2",
               {click(5.0, "Canvas/playBtn"), call(9.0, "LevelSelection", "selectLevel", ", \"arg\": 4"),
                click(9.5, "Canvas/levels/level4"), click(10.0, "Canvas/levels/level2"),
                click(14.0, "overlay/dialogScript/okBtn"), click(14.5, "mainCanvas/pauseBtn"),
                click(15.0, "panels/pausePanel/menuBtn"), key(19.5, "Back"), quit(20.0)});
  EXPECT_EQ(scenes(t), (std::vector<std::string>{"Splash", "MainMenu", "LevelSelection", "GamePlay", "MainMenu"}));
  // Main menu to level selection: overlay and big banner at once, interstitial at 1.5 s, load at 2.5 s.
  EXPECT_THAT(timeOf(t, "panel", "path", "panels/loading"), Near(5.0));
  auto banners = timesOf(t, "ad", "call", "showBanner");
  auto interstitials = timesOf(t, "ad", "call", "showInterstitial");
  // The indexing below needs these counts; a shortfall ends the test here instead of reading past
  // the end.
  ASSERT_GE(banners.size(), 2u);
  ASSERT_GE(interstitials.size(), 3u);
  EXPECT_THAT(banners[0], Near(5.0)) << "the big banner has loaded by then";
  EXPECT_THAT(interstitials[0], Near(6.5));
  // The click at 5.0 plus 2.5 s, and a frame for the load. The two later changes take the same
  // way: 10.0 leads to 12.51 and 15.0 to 17.51.
  EXPECT_THAT(timeOf(t, "scene", "name", "LevelSelection"), Near(7.51));
  // Stored 3: levels 1 to 3 open, 4 to 8 locked and ignored.
  for (int n = 1; n <= 8; ++n)
    EXPECT_EQ(panelShown(t, "Canvas/levels/level" + std::to_string(n) + "/lock", false), n <= 3) << n;
  // Had the locked level been accepted, the second banner would have come at 9.0 or 9.5.
  EXPECT_THAT(banners[1], Near(10.0)) << "nothing happened for the locked level";
  EXPECT_THAT(interstitials[1], Near(11.5));
  EXPECT_THAT(timeOf(t, "scene", "name", "GamePlay"), Near(12.51));
  EXPECT_FALSE(first(t, "analytics", "event_id", "LevelStart:levelNumber:2").is_null()) << "level 2 was chosen";
  // Back on the main menu after the level: the menu works, Back opens the exit panel.
  const double menu = timesOf(t, "scene", "name", "MainMenu").back();
  EXPECT_THAT(menu, Near(17.51));
  EXPECT_THAT(timesOf(t, "panel", "path", "panels/exitPanel").back(), Near(19.5));
  EXPECT_THAT(interstitials.back(), Near(19.5));
  // The whole trip must pass without a single warning or error, whichever scene would log it.
  for (auto& l : of(t, "log")) EXPECT_EQ(l["level"], "info") << l.dump();
}

TEST_F(Flow, SelectionScreensCarouselNamesModesAndTheBackKey) {
  // The first part turns the carousel through both ends: three steps forward from 1 give 2, 3, 1,
  // three back give 3, 2, 1, and one more forward leaves it at 2 for the select button. The rest
  // visits the vehicle and mode screens and leaves them by the Back key, then leaves the vehicle
  // screen once more by its own button.
  auto t = run("--scene MainMenu --store privacy=1 --store removeAds=1", {click(1.0, "Canvas/characterBtn"),
                                                                          click(2.0, "Canvas/nextBtn"),
                                                                          click(2.2, "Canvas/nextBtn"),
                                                                          click(2.4, "Canvas/nextBtn"),
                                                                          click(2.6, "Canvas/prevBtn"),
                                                                          click(2.8, "Canvas/prevBtn"),
                                                                          click(3.0, "Canvas/prevBtn"),
                                                                          click(3.2, "Canvas/nextBtn"),
                                                                          click(3.4, "Canvas/selectBtn"),
                                                                          key(4.0, "Back"),
                                                                          click(5.0, "Canvas/vehicleBtn"),
                                                                          click(5.5, "Canvas/nextBtn"),
                                                                          click(6.0, "Canvas/prevBtn"),
                                                                          key(6.5, "Back"),
                                                                          click(7.0, "Canvas/modeBtn"),
                                                                          click(7.5, "Canvas/rampageBtn"),
                                                                          click(8.0, "Canvas/raceBtn"),
                                                                          key(8.5, "Back"),
                                                                          click(9.0, "Canvas/vehicleBtn"),
                                                                          click(9.5, "Canvas/backBtn"),
                                                                          quit(10.0)});
  // Selecting a character leads on to level selection, while Back from there goes to the main menu
  // and not to the character screen.
  EXPECT_EQ(scenes(t), (std::vector<std::string>{"MainMenu", "CharacterSelection", "LevelSelection", "MainMenu",
                                                 "VehicleSelection", "MainMenu", "ModeSelection", "MainMenu",
                                                 "VehicleSelection", "MainMenu"}));
  // "next def" and "prev def" are searched for but not expected, so a step that ended in either of
  // them would show up as an extra entry.
  EXPECT_EQ(logsAmong(t, {"next 1", "next 2", "next 3", "prev 1", "prev 2", "prev 3", "next def", "prev def"}),
            (std::vector<std::string>{"next 1", "next 2", "next 3", "next 1", "prev 3", "prev 2", "prev 1", "next 2"}))
      << "1 on arrival, then forward with the wrap to 1 and back with the wrap to 3";
  std::vector<std::string> names;
  for (auto& l : of(t, "text"))
    if (l["path"] == "Canvas/carName") names.push_back(l["text"]);
  EXPECT_EQ(names, (std::vector<std::string>{"HunchBack Coupe", "Luxury Saloon", "HunchBack Coupe"}))
      << "the forklift choice 2 shows the small cab; back without selecting keeps it";
  // Picking a mode only logs it: in the scene list above, ModeSelection is followed by the main
  // menu that Back leads to.
  EXPECT_EQ(logsAmong(t, {"rampageSelected", "raceSelected"}),
            (std::vector<std::string>{"rampageSelected", "raceSelected"}));
  EXPECT_FALSE(first(t, "log", "text", "currentCar: 2").is_null());
  EXPECT_TRUE(of(t, "ad").empty()) << "ads off: no ad network starts";
  // A press without effect logs "did nothing", so its absence shows that each click of the script
  // found a working button.
  for (auto& l : of(t, "log")) EXPECT_EQ(std::string(l["text"]).find("did nothing"), std::string::npos) << l.dump();
}

TEST_F(Flow, ContinueLoadsTheLevelInTheBackgroundBehindItsProgressBar) {
  // 9 is more than the eight levels on the screen; all eight locks must simply be gone.
  auto t = run("--scene LevelSelection --store unlockedLevels=9", {click(1.0, "Canvas/continueBtn"), quit(3.0)});
  for (int n = 1; n <= 8; ++n)
    EXPECT_TRUE(panelShown(t, "Canvas/levels/level" + std::to_string(n) + "/lock", false)) << n;
  EXPECT_THAT(timeOf(t, "panel", "path", "panels/loading"), Near(1.0));
  // The bar's full value is logged before the scene changes, and both times are compared to prove
  // that order.
  const double slider = timeOf(t, "log", "text", "slider1: 1");
  const double loaded = timeOf(t, "scene", "name", "GamePlay");
  EXPECT_GT(slider, 1.0);
  EXPECT_GT(loaded, slider) << "the scene comes in once the bar was full and activation allowed";
  // This bound sets the background load apart from the timed way into a level, which takes 2.5 s
  // after its click: here the scene is in less than a second after the press.
  EXPECT_LT(loaded, 2.0);
}

TEST_F(Flow, MoreGamesRateAndPrivacyLinksOpenTheirPages) {
  auto t = run(
      "--scene MainMenu --store privacy=1 --store removeAds=1",
      {click(1.0, "Canvas/moreGamesBtn"), click(1.5, "Canvas/moreGames/game0"),
       call(1.6, "Marketing", "marketingLink", ", \"arg\": 4"), call(1.7, "Marketing", "marketingLink", ", \"arg\": 0"),
       click(2.0, "Canvas/rateBtn"), click(2.2, "Canvas/moreAppsBtn"), click(2.5, "Canvas/privacyBtn"),
       click(3.0, "consent/privacyPanel/box/websiteBtn"), key(3.2, "Back"),
       click(3.5, "consent/privacyPanel/box/closeBtn"), key(4.0, "Back"), quit(4.5)});
  EXPECT_EQ(logsAmong(t, {"asdf", "0", "1", "2"}), (std::vector<std::string>{"asdf", "0", "1", "2"}));
  std::vector<std::string> urls;
  for (auto& l : of(t, "url")) urls.push_back(l["address"]);
  // Four addresses for four presses, in order: the game tile, rate, more apps and the website
  // button. The privacy button only reopens the panel and adds no address.
  EXPECT_EQ(urls, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.yardshift.cranes",
                                            "https://play.google.com/store/apps/details?id=com.yardshift.workvehicles",
                                            "https://play.google.com/store/apps/developer?id=Yard+Shift+Games",
                                            "https://www.yardshift-games.com/privacy"}));
  // The direct calls with 4 and 0 both end in the default case, which logs and opens no page.
  EXPECT_EQ(timesOf(t, "log", "text", "MarketingLink Default").size(), 2u);
  EXPECT_THAT(timesOf(t, "panel", "path", "panels/exitPanel"), testing::ElementsAre(Near(4.0)))
      << "Back is idle while the reopened panel is up, and works once it is closed";
}

TEST_F(Flow, ExtraJobsOpenTheProvingGroundAtThePickedJobAndLevel) {
  // Open and close the picker (Back still opens the exit panel), open it again and pick the
  // fire job played at level 5: the proving ground starts at the fire pad with level 5.
  auto t = run("--scene MainMenu --store privacy=1 --opt ads.show-seconds=0.2",
               {click(1.0, "Canvas/extraJobsBtn"), click(1.5, "panels/extraJobs/box/closeBtn"), key(2.0, "Back"),
                click(2.5, "panels/exitPanel/box/noBtn"), click(3.0, "Canvas/extraJobsBtn"),
                click(3.5, "panels/extraJobs/box/job1"), quit(5.0)});
  // The picker goes straight to the proving ground, with no level selection in between.
  EXPECT_EQ(scenes(t), (std::vector<std::string>{"MainMenu", "ProvingGround"}));
  // Hiding a panel is recorded like showing it, so the times are open, close, open. The exit
  // panel's pair below reads the same way: Back opens it at 2.0 and the no button closes it at
  // 2.5.
  EXPECT_THAT(timesOf(t, "panel", "path", "panels/extraJobs"), testing::ElementsAre(Near(1.0), Near(1.5), Near(3.0)));
  EXPECT_THAT(timesOf(t, "panel", "path", "panels/exitPanel"), testing::ElementsAre(Near(2.0), Near(2.5)));
  EXPECT_THAT(timeOf(t, "log", "text", "extra job fire at level 5"), Near(3.5));
  // The load follows the pick at once, without the 2.5 s that the play button's way takes.
  EXPECT_THAT(timeOf(t, "scene", "name", "ProvingGround"), Near(3.5));
  EXPECT_GT(timeOf(t, "log", "text", "ProvingGround: job fire"), 3.5);
  // An extra job reports a level start like an ordinary level, with the level it is played at.
  EXPECT_FALSE(first(t, "analytics", "event_id", "LevelStart:levelNumber:5").is_null());
  EXPECT_THAT(timesOf(t, "ad", "call", "showInterstitial"), testing::ElementsAre(Near(2.0)))
      << "the exit interstitial of Back only: none on the way to an extra job";

  // An entry the picker does not hold is named and goes nowhere.
  auto bad = run("--scene MainMenu --store privacy=1", {call(1.0, "ExtraJobs", "playJob", ", \"arg\": 13"), quit(1.5)});
  // Entries count from 0, so with 13 jobs the last one is 12 and 13 is the first past the end. The
  // scene list shows that the main menu stays.
  EXPECT_EQ(scenes(bad), (std::vector<std::string>{"MainMenu"}));
  EXPECT_FALSE(first(bad, "log", "text", "ExtraJobs: entry 13 has no job with a level from 1 to 8 (13 jobs, 13 levels)")
                   .is_null());
}

}  // namespace
}  // namespace ys::test
