// Practice jobs on the proving ground, played by the yardshift binary: finishing or skipping a
// job there stores no progress, and the campaign's level choice is the same afterwards, while a
// campaign level still unlocks the next one.
#include "platform/store/settings_store.h"
#include "scenes/frontend_run.h"

namespace ys::test {
namespace {

using PracticeRun = FrontEndRun;

TEST_F(PracticeRun, AJobLeavesTheUnlockedLevelsAndTheLevelChoiceAsTheyWere) {
  const std::string complete = call(3.0, "GamePlayManager", "LevelComplete");
  // From the main menu with level 2 chosen: pick the fire job played at level 5, finish it,
  // replay it and finish it again, go back to the menu and CONTINUE in level selection.
  const std::vector<std::string> picked = {click(1.0, "Canvas/extraJobsBtn"),
                                           click(1.5, "panels/extraJobs/box/job1"),
                                           complete,
                                           click(3.5, "panels/levelCompletePanel/restartBtn"),
                                           call(5.0, "GamePlayManager", "LevelComplete"),
                                           click(5.5, "panels/levelCompletePanel/menuBtn"),
                                           click(8.5, "Canvas/playBtn"),
                                           click(11.5, "Canvas/continueBtn"),
                                           quit(13.0)};
  struct Case {
    const char* what;
    std::string args;
    std::vector<std::string> script;
    std::vector<std::string> scenes;
    std::vector<std::string> levelEvents;
    int stored;
  } cases[] = {
      {"the job as the fault was found: --job fire --level 5, nothing unlocked yet",
       "--scene ProvingGround --level 5 --job fire --store unlockedLevels=1",
       {complete, quit(4.0)},
       {"ProvingGround"},
       {"LevelStart:levelNumber:5", "LevelComplete:levelNumber:5"},
       1},
      {"a job at the highest unlocked level, skipped with a rewarded ad",
       "--scene ProvingGround --level 2 --job rival --store unlockedLevels=2",
       {call(1.0, "GamePlayManager", "onRewardedVideoCompleted"), quit(2.0)},
       {"ProvingGround", "GamePlay"},
       {"LevelStart:levelNumber:2", "LevelStart:levelNumber:2"},
       2},
      {"the main menu's picker, a replay, then CONTINUE",
       "--scene MainMenu --level 2 --store privacy=1 --store unlockedLevels=2 --opt ads.show-seconds=0.2",
       picked,
       {"MainMenu", "ProvingGround", "ProvingGround", "MainMenu", "LevelSelection", "GamePlay"},
       {"LevelStart:levelNumber:5", "LevelComplete:levelNumber:5", "LevelStart:levelNumber:5",
        "LevelComplete:levelNumber:5", "LevelStart:levelNumber:2"},
       2},
      {"the campaign's own level at the highest unlocked one",
       "--scene GamePlay --level 2 --store unlockedLevels=2",
       {call(1.0, "GamePlayManager", "LevelComplete"), quit(2.0)},
       {"GamePlay"},
       {"LevelStart:levelNumber:2", "LevelComplete:levelNumber:2"},
       3},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "data");
    auto t = run(c.args, c.script);
    EXPECT_EQ(scenes(t), c.scenes) << c.what;
    std::vector<std::string> events;
    for (auto& l : of(t, "analytics"))
      if (l.contains("event_id") && l["event_id"].get<std::string>().rfind("Level", 0) == 0)
        events.push_back(l["event_id"]);
    EXPECT_EQ(events, c.levelEvents) << c.what;
    const bool practice = c.scenes.front() != "GamePlay";
    if (practice) {
      for (auto& l : of(t, "store"))  // --store writes its values before the first frame
        EXPECT_FALSE(l.value("key", "") == "unlockedLevels" && l["frame"] > 0) << c.what << ": written at " << l["t"];
    }
    EXPECT_EQ(panelShown(t, "panels/levelCompletePanel/nextBtn", false), practice)
        << c.what << ": only a practice job has no next level";
    SettingsStore store(dir / "data" / "settings.db");
    EXPECT_EQ(store.getInt("unlockedLevels", -1), c.stored) << c.what;
  }
}

}  // namespace
}  // namespace ys::test
