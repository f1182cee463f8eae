// The real GamePlay scene file loaded in-process, for what a transcript does not show.
#include <gtest/gtest.h>

#include <regex>

#include "platform/audio/audio_listener.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/settings_store.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_camera.h"
#include "play/game_play_manager.h"
#include "play/level_manager.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

// The current store is a process-wide setting, so each test installs its own store before any
// scene is loaded.
class GamePlayScene : public ::testing::Test {
 protected:
  void SetUp() override { SettingsStore::setCurrent(&store); }
  // This runs before the fixture's members are destroyed, so the current store never points at a
  // dead object.
  void TearDown() override { SettingsStore::setCurrent(nullptr); }
  // The level is set before the scene is activated because the scene arranges itself for it while
  // starting; the frames then let that happen. It can be called again in one test to load the
  // scene for another level.
  void start(int level) {
    GameConstants::activeLevel = level;
    engine.activateScene(parseSceneFile(engine.scenePath("GamePlay"), engine.contentDir()));
    test::runFrames(engine, 2);
  }
  // Looked up on every call, so it follows the scene activated last.
  GamePlayManager& gpm() { return deref(engine.findObjectOfType<GamePlayManager>()); }
  SettingsStore store;
  Engine engine;
};

TEST_F(GamePlayScene, TruckLevelsFollowTheTruckFromHighAndFarWithoutCycleOrLiftControls) {
  for (int level : {2, 4}) {
    start(level);
    // Each pass activates the scene again, so the camera and all other objects are looked up
    // afresh and not kept from the level before.
    auto& cam = deref(engine.find("mainCam")->getComponent<VehicleCamera>());
    EXPECT_EQ(cam.target.get(), engine.find("truck")) << level;
    EXPECT_FLOAT_EQ(cam.height, 5.5f);
    EXPECT_FLOAT_EQ(cam.distance, 20.0f);
    EXPECT_TRUE(engine.find("truck")->activeSelf());
    EXPECT_FALSE(engine.find("player")->activeSelf());
    EXPECT_FALSE(engine.find("mainCanvas/changeCameraBtn")->activeSelf());
    EXPECT_FALSE(engine.find("mainCanvas/forkLifterSlider")->activeSelf());
    glm::vec3 marker = engine.find("level" + std::to_string(level) + "/startPoint")->transform().position();
    // The tolerance leaves room for movement in the frames already run since the truck was placed.
    EXPECT_NEAR(glm::length(engine.find("truck")->transform().position() - marker), 0.0f, 0.5f)
        << "placed on its marker";
  }
}

TEST_F(GamePlayScene, ForkliftLevelsShowTheirRootOnlyAndPlaceTheForklift) {
  start(5);
  for (int l = 1; l <= 8; ++l) EXPECT_EQ(engine.find("level" + std::to_string(l))->activeSelf(), l == 5) << l;
  EXPECT_TRUE(engine.find("player")->activeSelf());
  EXPECT_FALSE(engine.find("mainCanvas")->activeSelf()) << "the objective box is up";
  glm::vec3 marker = engine.find("level5/startPoint")->transform().position();
  EXPECT_NEAR(glm::length(engine.find("player")->transform().position() - marker), 0.0f, 0.5f);
}

// The stage scripts show and hide these objects by field name: each one the manager registers
// is wired to an object of its own level's file.
TEST_F(GamePlayScene, EveryPerLevelFieldOfTheLevelManagerNamesAnObjectOfItsLevel) {
  // One level is enough here, because the fields of all eight levels are read from the same
  // manager whichever level is active.
  start(1);
  const Component& lm = deref(engine.findObjectOfType<LevelManager>());
  // The whole name has to match, and the second group is the level: pack2Level1 gives "1", so its
  // path must begin with "level1/".
  const std::regex perLevel("(truck|pack)[0-9]+Level([1-8])");
  int wired = 0;
  for (const FieldInfo& f : deref(TypeRegistry::instance().find("LevelManager")).fields) {
    std::smatch m;
    if (!std::regex_match(f.name, m, perLevel)) continue;
    const Json path = f.write(lm);
    // This has to be fatal, since reading a non-string value as a string below would throw.
    ASSERT_TRUE(path.is_string()) << f.name << " is not wired";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(path.get<std::string>().rfind("level" + m[2].str() + "/", 0), 0u) << f.name << ": " << path;
    ++wired;
  }
  // Without the count, renamed fields would leave the loop nothing to check and the test would
  // still pass.
  EXPECT_GT(wired, 0) << "the pattern matches the manager's fields";
}

TEST_F(GamePlayScene, ThreeCameraPressesReturnToTheMainCamera) {
  start(1);
  std::vector<std::string> active;
  // All three cameras are checked after each press, so one left on beside the new one would add an
  // extra entry and break the expected list.
  for (int i = 0; i < 3; ++i) {
    gpm().changeCam();
    for (const char* cam : {"mainCam", "player/leftCam2", "player/topCam2"})
      if (engine.find(cam)->activeSelf()) active.push_back(cam);
  }
  EXPECT_EQ(active, (std::vector<std::string>{"player/leftCam2", "player/topCam2", "mainCam"}));
}

TEST_F(GamePlayScene, LevelEightHidesTheNextButtonAndLevelNineArrangesNothing) {
  start(8);
  EXPECT_FALSE(engine.find("panels/levelCompletePanel/nextBtn")->activeSelf());
  // The same engine goes from level 8 to a number past the last level root, so level 8's root must
  // not stay shown either.
  start(9);
  for (int l = 1; l <= 8; ++l) EXPECT_FALSE(engine.find("level" + std::to_string(l))->activeSelf()) << l;
  EXPECT_FALSE(engine.find("player")->activeSelf());
}

TEST_F(GamePlayScene, PauseFreezesThePlayerAndTheClockAndResumeRestoresThem) {
  start(1);
  auto& ears = deref(engine.find("mainCam/listener")->getComponent<AudioListener>());
  auto& body = deref(engine.find("player")->getComponent<Rigidbody>());
  gpm().pauseGame();
  EXPECT_FALSE(ears.enabled()) << "the scene falls silent";
  EXPECT_TRUE(body.isKinematic) << "the forklift is held where it is";
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_TRUE(GameConstants::pauseCheck);
  EXPECT_TRUE(engine.find("panels/pausePanel")->activeSelf());
  gpm().resumeGame();
  EXPECT_TRUE(ears.enabled());
  EXPECT_FALSE(body.isKinematic);
  EXPECT_EQ(engine.timeScale(), 1.0f);
  // The two waits check the flag at 0.3 s and at 0.5 s after resuming, on either side of the 0.4 s
  // delay.
  test::runSeconds(engine, 0.3);
  EXPECT_TRUE(GameConstants::pauseCheck) << "still set for 0.4 s after resuming";
  test::runSeconds(engine, 0.2);
  EXPECT_FALSE(GameConstants::pauseCheck);
}

TEST_F(GamePlayScene, AStageFadeDarkensTheScreenAndClearsAgain) {
  start(1);
  auto& overlay = deref(engine.find("overlay/screenFader/fade")->getComponent<Image>());
  gpm().fadeIn(1.0f);
  // A little longer than the fade's 1.0 s, so the darkening has finished, but early enough that
  // the clearing has barely begun.
  test::runSeconds(engine, 1.2);
  EXPECT_GT(overlay.color.a, 0.95f) << "covered while the stage changes";
  test::runSeconds(engine, 3.0);
  EXPECT_EQ(overlay.color.a, 0.0f) << "the level shows again once the fade has ended";
  EXPECT_FALSE(overlay.raycastTarget) << "and the clear overlay takes no touches";
}

TEST_F(GamePlayScene, AfterCompletionNeitherFailureNorASecondCompletionDoesAnything) {
  // With level 1 unlocked and played, one completion moves both the active level and the stored
  // value to 2; a second one that counted would move the active level on to 3.
  store.setInt("unlockedLevels", 1);
  start(1);
  gpm().LevelComplete();
  EXPECT_EQ(GameConstants::activeLevel, 2);
  gpm().GameOver();
  gpm().LevelComplete();
  EXPECT_FALSE(engine.find("panels/levelFailPanel")->activeSelf());
  EXPECT_EQ(GameConstants::activeLevel, 2);
  EXPECT_EQ(store.getInt("unlockedLevels"), 2);
}

}  // namespace
}  // namespace ys
