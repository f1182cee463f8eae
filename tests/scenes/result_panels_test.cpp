// The result panels of the real scenes: the failed panel names why the level failed, for every
// way a level can fail, each raised through the level's own hazards and real contacts; both
// panels show the level's time in the countdown's format.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/scene_file.h"
#include "platform/physics/joint.h"
#include "platform/store/settings_store.h"
#include "play/game_play_manager.h"
#include "play/result_panel.h"
#include "play/timer.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

class ResultPanels : public ::testing::Test {
 protected:
  void SetUp() override { SettingsStore::setCurrent(&store); }
  void TearDown() override {
    SettingsStore::setCurrent(nullptr);
    GameConstants::activeLevel = 1;
    GameConstants::isLevelFail = false;
    GameConstants::isLevelComplete = false;
  }
  GamePlayManager& start(Engine& e, const char* scene, int level) {
    GameConstants::activeLevel = level;
    e.activateScene(parseSceneFile(e.scenePath(scene), e.contentDir()));
    test::runFrames(e, 3);
    return deref(e.findObjectOfType<GamePlayManager>());
  }
  static std::string text(Engine& e, const std::string& path) {
    return deref(deref(e.find(path)).getComponent<Text>()).text;
  }
  // The vehicle the player drives now: the forklift or the truck.
  static SceneObject& driven(GamePlayManager& m) { return m.player->activeInHierarchy() ? *m.player : *m.truck; }
  SettingsStore store;
};

TEST_F(ResultPanels, TheFailedPanelNamesTheCauseOfEveryKindOfFailure) {
  struct Case {
    const char* scene;
    int level;
    std::function<void(Engine&, GamePlayManager&)> raise;
    double seconds;  // enough for the failure to come through
    const char* cause;
  };
  const Case cases[] = {
      {"GamePlay", 1, [](Engine&, GamePlayManager& m) { m.time->timeLeft = 1.5f; }, 1.0, "Time ran out"},
      {"GamePlay", 1,
       [](Engine& e, GamePlayManager&) {
         deref(e.find("level1/pack2Level1")).transform().setPosition({-100, 0.6f, -34});
       },
       3.5, "A fragile load fell to the ground"},
      {"GamePlay", 2,
       [](Engine&, GamePlayManager& m) {
         m.truck->transform().setPosition({-20, 0.9f, 101.5f});
       },
       0.6, "The vehicle went into the sea"},
      {"GamePlay", 3,
       [](Engine& e, GamePlayManager& m) {
         driven(m).transform().setPosition(deref(e.find("level3/pole0")).transform().position() +
                                           glm::vec3(0, -0.4f, 0));
       },
       3.5, "The vehicle hit an obstacle"},
      // A weak link: the bundle's own weight breaks the chain.
      {"GamePlay", 7,
       [](Engine& e, GamePlayManager&) {
         deref(deref(e.find("level7/beamBundle")).getComponent<Joint>()).breakForce = 500.0f;
       },
       0.5, "The chain holding the load broke"},
      // The rival's course cp1, cp2, finish, all set onto the rival: each checkpoint the
      // rival passes shows the next one round the loop, and the second finish fails the level.
      {"ProvingGround", 1,
       [](Engine& e, GamePlayManager&) {
         const glm::vec3 rival = deref(e.find("rival")).transform().position() + glm::vec3(0, 1, 0);
         for (const char* cp : {"rivalCourse/cp1", "rivalCourse/cp2", "rivalCourse/finish"})
           deref(e.find(cp)).transform().setPosition(rival);
       },
       1.0, "The rival won the race"},
      // A failure nothing names (a bare call of the manager's operation) leaves the line blank.
      {"GamePlay", 1, [](Engine&, GamePlayManager& m) { m.GameOver(); }, 0.1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    Engine e;
    GamePlayManager& m = start(e, c.scene, c.level);
    ASSERT_FALSE(m.levelFailPanel->activeSelf());
    c.raise(e, m);
    test::runSeconds(e, c.seconds);
    ASSERT_TRUE(m.levelFailPanel->activeSelf());
    EXPECT_EQ(text(e, "panels/levelFailPanel/causeText"), c.cause);
    EXPECT_EQ(text(e, "panels/levelFailPanel/title"), "LEVEL FAILED") << "the title stays as it is";
    EXPECT_TRUE(m.time->stop);
    const float taken = m.time->startedFrom() - m.time->timeLeft;
    EXPECT_EQ(text(e, "panels/levelFailPanel/timeText"), "Time taken " + Timer::formatSeconds(taken));
  }
}

TEST_F(ResultPanels, TheFirstCauseStandsAndTheNextSceneStartsWithoutOne) {
  Engine e;
  GamePlayManager& m = start(e, "GamePlay", 2);
  m.time->timeLeft = 1.5f;
  test::runSeconds(e, 1.0);
  ASSERT_TRUE(m.levelFailPanel->activeSelf());
  EXPECT_EQ(text(e, "panels/levelFailPanel/timeText"), "Time taken 1:29") << "it failed with 1 s left, at 0:01";
  // Play goes on behind the panel: the truck then drives into the sea.
  m.truck->transform().setPosition({-20, 0.9f, 101.5f});
  test::runSeconds(e, 0.6);
  m.toggleConfirmPanel(true);
  m.toggleConfirmPanel(false);
  test::runFrames(e, 1);
  EXPECT_EQ(text(e, "panels/levelFailPanel/causeText"), "Time ran out");
  EXPECT_EQ(text(e, "panels/levelFailPanel/timeText"), "Time taken 1:29");

  m.restartGame();
  test::runFrames(e, 3);
  GamePlayManager& again = deref(e.findObjectOfType<GamePlayManager>());
  EXPECT_EQ(GameConstants::failCause, FailCause::None);
  again.GameOver();
  EXPECT_EQ(text(e, "panels/levelFailPanel/causeText"), "");
}

TEST_F(ResultPanels, TheCompletedPanelShowsTheTimeTakenAndTheTimeLeftAsTheCountdownStoppedAtThem) {
  Engine e;
  GamePlayManager& m = start(e, "GamePlay", 2);
  m.time->timeLeft = 50.3f;
  test::runFrames(e, 1);
  m.LevelComplete();
  test::runFrames(e, 1);
  EXPECT_EQ(text(e, "overlay/time"), "0:50");
  EXPECT_EQ(text(e, "panels/levelCompletePanel/timeText"), "Time taken 0:40   Time left 0:50");
  EXPECT_EQ(text(e, "panels/levelCompletePanel/title"), "LEVEL COMPLETE");
}

TEST(ResultPanelTime, TheTimeLineUsesTheCountdownsFormat) {
  struct Case {
    float seconds;
    const char* shown;
  } spans[] = {{90.0f, "1:30"}, {65.4f, "1:05"}, {119.6f, "1:59"}, {59.5f, "0:59"},   {29.5f, "0:30"},
               {0.3f, "0:00"},  {0.0f, "0:00"},  {-3.0f, "0:00"},  {600.0f, "10:00"}, {419.99f, "6:59"}};
  for (const Case& c : spans) EXPECT_EQ(Timer::formatSeconds(c.seconds), c.shown) << c.seconds;

  EXPECT_EQ(ResultPanel::timeLine(90, 34.2f, false), "Time taken 0:56");
  EXPECT_EQ(ResultPanel::timeLine(90, 34.2f, true), "Time taken 0:56   Time left 0:34");
  EXPECT_EQ(ResultPanel::timeLine(120, -0.5f, true), "Time taken 2:00   Time left 0:00")
      << "an overrun counts as none left";
  EXPECT_EQ(ResultPanel::timeLine(300, 300, true), "Time taken 0:00   Time left 5:00");
}

}  // namespace
}  // namespace ys
