// The GamePlay scene played headless by the yardshift binary, driven by scripts and checked by
// its transcript, as a player and the services would see it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/store/settings_store.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Each test has a folder of its own, but the plays within one test share its data folder and its
// file names.
class GamePlayRun : public ::testing::Test {
 protected:
  void SetUp() override { dir = ys::test::freshTestDir("gameplay"); }
  void TearDown() override { fs::remove_all(dir); }

  // Plays the GamePlay scene; returns the transcript lines.
  std::vector<Json> play(const std::string& args, const std::string& script = "", int expectCode = 0) {
    // The transcript name is fixed, so a test that needs the transcripts of two plays as files has
    // to move the first away. The data folder stays, so settings stored by one play are there for
    // the next.
    std::string cmd = std::string(YS_BINARY) + " --headless --scene GamePlay --data-dir " + (dir / "data").string() +
                      " --transcript " + (dir / "t.jsonl").string() + " " + args;
    // An empty script leaves the option out altogether, and the scene then runs with no input.
    if (!script.empty()) {
      // The temporary stream closes at the end of the statement, which puts the whole script on
      // disk before the process starts.
      std::ofstream(dir / "s.jsonl") << script;
      cmd += " --script " + (dir / "s.jsonl").string();
    }
    auto run = ys::test::runCommand(cmd);
    EXPECT_EQ(run.code, expectCode) << run.output;
    return ys::test::readJsonLines(dir / "t.jsonl");
  }

  static std::vector<Json> of(const std::vector<Json>& t, const std::string& kind) {
    std::vector<Json> out;
    for (auto& l : t)
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }
  // One entry for each change the transcript records, in order, so the front is the first text
  // shown and the back is the one left at the end.
  static std::vector<std::string> textsAt(const std::vector<Json>& t, const std::string& path) {
    std::vector<std::string> out;
    for (auto& l : t)
      if (l["kind"] == "text" && l["path"] == path) out.push_back(l["text"]);
    return out;
  }
  static int count(const std::vector<Json>& t, const std::string& kind, const std::string& key, const Json& value) {
    int n = 0;
    // The `contains` test has to come first: these lines are const, and reading a missing key from
    // a const JSON object is undefined.
    for (auto& l : t)
      if (l["kind"] == kind && l.contains(key) && l[key] == value) ++n;
    return n;
  }
  // Counts the showings only, so a panel opened, closed and opened again gives 2, and a panel that
  // was only hidden gives 0.
  static int panelShown(const std::vector<Json>& t, const std::string& path) {
    int n = 0;
    for (auto& l : t)
      if (l["kind"] == "panel" && l["path"] == path && l["shown"] == true) ++n;
    return n;
  }
  // The line ends with its own newline, so scripts are built by adding calls and clicks together.
  // A non-empty `extra` has to begin with a comma.
  static std::string call(double at, const std::string& component, const std::string& op,
                          const std::string& extra = "") {
    return "{\"at\": " + std::to_string(at) + ", \"do\": \"call\", \"component\": \"" + component + "\", \"op\": \"" +
           op + "\"" + extra + "}\n";
  }
  static std::string click(double at, const std::string& path) {
    return "{\"at\": " + std::to_string(at) + ", \"do\": \"click\", \"path\": \"" + path + "\"}\n";
  }
  fs::path dir;
};

TEST_F(GamePlayRun, EveryLevelStartsWithItsVehicleCameraCountdownAndOpeningText) {
  struct Case {
    int level;
    const char* countdown;  // the label in the first frame: one frame gone, seconds capped at 59
    const char* opening;    // nullptr: a truck start, no objective box
  };
  const Case cases[] = {
      {1, "1:30", "Lift a Wooden Pallet, shift on truck!"},
      {2, "1:30", nullptr},
      {3, "1:30", "Lift a Concrete Pipe Pallet then Shit to Truck!"},
      {4, "1:59", nullptr},
      {5, "1:59", "Lift a wrecked Car then shift on truck!"},
      {6, "4:59", "Lift 2 Cars,2 Wooden Pallets, Truck is busy on other work so drive it on lifter to WareHouse !"},
      {7, "6:59", "Lift 4 Construction Material, shift on truck and drive it to WareHouse !"},
      {8, "9:59", "Lift 4 Different Items, shift on truck and drive it to WareHouse !"},
  };
  for (const Case& c : cases) {
    std::string lvl = std::to_string(c.level);
    auto t = play("--level " + lvl + " --seconds 2.5");
    EXPECT_EQ(count(t, "analytics", "event_id", "LevelStart:levelNumber:" + lvl), 1) << "level " << lvl;
    auto countdown = textsAt(t, "overlay/time");
    // At least two labels show that the clock is running, and the fatal check guards the index
    // below.
    ASSERT_GE(countdown.size(), 2u) << "level " << lvl;
    EXPECT_EQ(countdown[0], c.countdown) << "level " << lvl;
    auto opening = textsAt(t, "overlay/dialogScript/dialogText");
    if (c.opening) {
      ASSERT_EQ(opening.size(), 1u) << "level " << lvl;
      EXPECT_EQ(opening[0], c.opening);
      EXPECT_EQ(panelShown(t, "overlay/dialogScript"), 1);
      // This counts panel lines whatever their `shown` value: none means the button was never
      // switched, while the truck levels below switch it exactly once.
      EXPECT_EQ(count(t, "panel", "path", "mainCanvas/changeCameraBtn"), 0) << "the forklift keeps its controls";
    } else {
      EXPECT_TRUE(opening.empty()) << "level " << lvl << " starts with the truck and no objective box";
      EXPECT_EQ(count(t, "panel", "path", "mainCanvas/changeCameraBtn"), 1);
      EXPECT_EQ(count(t, "panel", "path", "mainCanvas/forkLifterSlider"), 1);
    }
    for (auto& l : of(t, "log")) EXPECT_NE(l["level"], "error") << "level " << lvl << ": " << l["text"];
  }
}

TEST_F(GamePlayRun, PausingStopsTheCountdownUntilResumed) {
  // The objective box is dismissed first because the main canvas, which holds the pause button, is
  // hidden while the box is up.
  auto t =
      play("--level 1 --seconds 20", click(0.5, "overlay/dialogScript/okBtn") + click(10.0, "mainCanvas/pauseBtn") +
                                         click(15.0, "panels/pausePanel/resumeBtn"));
  EXPECT_EQ(panelShown(t, "panels/pausePanel"), 1);
  std::vector<std::pair<double, std::string>> labels;
  for (auto& l : t)
    if (l["kind"] == "text" && l["path"] == "overlay/time") labels.emplace_back(l["t"].get<double>(), l["text"]);
  // The 0.05 s of grace admits a label written around the frame in which the pause takes effect.
  for (auto& [when, text] : labels) EXPECT_FALSE(when > 10.05 && when < 15.0) << "changed while paused: " << text;
  // Level 1 starts with 90 s; 15 s of running time leave 75 s, which reads 1:15. The time spent in
  // the objective box counts as play.
  EXPECT_EQ(labels.back().second, "1:15") << "20 s of play minus 5 s of pause";
}

TEST_F(GamePlayRun, RunningOutOfTimeFailsTheLevelExactlyOnce) {
  // The level's 90 s run out about 5 s before the end, which leaves time for a repeated failure to
  // show up in the counts.
  auto t = play("--level 1 --seconds 95");
  EXPECT_EQ(panelShown(t, "panels/levelFailPanel"), 1);
  EXPECT_EQ(count(t, "analytics", "event_id", "LevelFail:levelNumber:1"), 1);
  auto labels = textsAt(t, "overlay/time");
  EXPECT_EQ(labels.back(), "0:01") << "the label freezes at the value it had when the failure was taken";
}

TEST_F(GamePlayRun, CompletionUnlocksTheNextLevelAndTheThirdOneOffersTheRating) {
  // Three completions in one run: complete, play the next level, complete, and again.
  std::string s = call(1.0, "GamePlayManager", "LevelComplete") + click(2.0, "panels/levelCompletePanel/nextBtn") +
                  call(4.0, "GamePlayManager", "LevelComplete") + click(5.0, "panels/levelCompletePanel/nextBtn") +
                  call(7.0, "GamePlayManager", "LevelComplete");
  // Levels 3, 4 and 5 are completed in turn, which raises the stored value from 3 to 4, 5 and then
  // 6. The run ends 1 s after the last completion, so the rating panel has to appear within that
  // time.
  auto t = play("--level 3 --seconds 8 --store unlockedLevels=3", s);
  EXPECT_EQ(count(t, "analytics", "event_id", "LevelComplete:levelNumber:3"), 1);
  EXPECT_EQ(count(t, "analytics", "event_id", "LevelStart:levelNumber:4"), 1);
  EXPECT_EQ(count(t, "analytics", "event_id", "LevelComplete:levelNumber:5"), 1);
  EXPECT_EQ(panelShown(t, "panels/rateUsPanel"), 1) << "offered on the third completion only";
  // The process has ended by now, so opening its database checks what really reached the disk.
  ys::SettingsStore store(dir / "data" / "settings.db");
  EXPECT_EQ(store.getInt("unlockedLevels"), 6);
}

TEST_F(GamePlayRun, RestartAfterCompletionReplaysTheLevelAndRestartWithAdStartsTheNext) {
  // Completion has already moved the active level from 3 to 4, so the restart button has to go
  // back one level to replay level 3.
  auto replay =
      play("--level 3 --seconds 3 --store unlockedLevels=3",
           call(1.0, "GamePlayManager", "LevelComplete") + click(2.0, "panels/levelCompletePanel/restartBtn"));
  // One start comes from the launch and the other from the restart.
  EXPECT_EQ(count(replay, "analytics", "event_id", "LevelStart:levelNumber:3"), 2);
  // The ad variant keeps the level that completion moved to, so level 4 is the one that starts.
  auto next = play("--level 3 --seconds 3 --store unlockedLevels=3",
                   call(1.0, "GamePlayManager", "LevelComplete") + call(2.0, "GamePlayManager", "restartGameWithAd"));
  EXPECT_EQ(count(next, "analytics", "event_id", "LevelStart:levelNumber:4"), 1);
  ys::SettingsStore store(dir / "data" / "settings.db");
  // Completing level 3 unlocks level 4, and restarting adds nothing to that.
  EXPECT_EQ(store.getInt("unlockedLevels"), 4);
}

TEST_F(GamePlayRun, LeavingFromThePausePanelReachesTheMainMenu) {
  auto t = play("--level 1 --seconds 6", click(0.5, "overlay/dialogScript/okBtn") + click(1.0, "mainCanvas/pauseBtn") +
                                             click(2.0, "panels/pausePanel/menuBtn"));
  auto scenes = of(t, "scene");
  // The first scene line is GamePlay itself and the second the menu; the fatal check guards the
  // index below.
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[1]["name"], "MainMenu");
  EXPECT_NEAR(scenes[1]["t"].get<double>(), 2.0 + 2.5, 0.05) << "the delayed `levels` ran 2.5 s after leaving";
  EXPECT_EQ(panelShown(t, "panels/loading"), 1);
}

TEST_F(GamePlayRun, AButtonUnderAPanelTakesNoClick) {
  // Without the first click the main canvas would still be hidden behind the objective box, and
  // the pause click would fail for a reason other than the fail panel.
  auto t =
      play("--level 1 --seconds 3", click(0.3, "overlay/dialogScript/okBtn") +
                                        call(1.0, "GamePlayManager", "GameOver") + click(1.5, "mainCanvas/pauseBtn"));
  // Shows that the covering panel was really up, without which the next check would prove little.
  EXPECT_EQ(panelShown(t, "panels/levelFailPanel"), 1);
  EXPECT_EQ(panelShown(t, "panels/pausePanel"), 0) << "the fail panel covers the pause button";
}

TEST_F(GamePlayRun, TheSameSeedAndScriptPlayTheSameLevelTwice) {
  std::string s = click(0.5, "overlay/dialogScript/okBtn") +
                  "{\"at\": 1.0, \"do\": \"hold\", \"control\": \"gas\", \"value\": 1}\n" +
                  "{\"at\": 1.5, \"do\": \"hold\", \"control\": \"steerRight\", \"value\": 1}\n";
  play("--level 1 --seconds 6 --seed 3", s);
  // Both plays write t.jsonl, so the first transcript is moved aside before the second play
  // starts.
  fs::rename(dir / "t.jsonl", dir / "first.jsonl");
  // This play starts on the data folder the first one left, so stored settings must not change the
  // transcript either.
  play("--level 1 --seconds 6 --seed 3", s);
  std::ifstream a(dir / "first.jsonl"), b(dir / "t.jsonl");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  // The raw text is compared, so times, order and number formatting all have to agree, not just
  // the events.
  EXPECT_EQ(sa.str(), sb.str());
}

}  // namespace
