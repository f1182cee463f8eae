// Each level of the GamePlay scene played along its zone chain through real frames and contacts:
// every load is set into the zone its stage waits for (the vehicle is driven into parking zones),
// and after each stage the next zone is the one shown and the one the target arrow points at,
// until the level completes with no stage stopped on the way.
#include <gtest/gtest.h>

#include "cameras/my_look_at.h"
#include "platform/core/scene_file.h"
#include "platform/store/settings_store.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

struct Step {
  const char* what;  // a load, by its path under the level root; "truck" for the driven truck
  const char* zone;  // the zone it goes into, under the level root
};

struct LevelCase {
  int level;
  std::vector<Step> steps;
};

class LevelChain : public ::testing::Test {
 protected:
  void SetUp() override { SettingsStore::setCurrent(&store); }
  void TearDown() override {
    SettingsStore::setCurrent(nullptr);
    GameConstants::activeLevel = 1;
  }

  void play(const LevelCase& c) {
    GameConstants::activeLevel = c.level;
    GameConstants::isLevelComplete = false;
    engine.activateScene(parseSceneFile(engine.scenePath("GamePlay"), engine.contentDir()));
    test::runFrames(engine, 3);
    const std::string root = "level" + std::to_string(c.level) + "/";
    GamePlayManager& gpm = deref(engine.findObjectOfType<GamePlayManager>());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE(root + s.what + " into " + s.zone);
      SceneObject* zone = engine.find(root + s.zone);
      ASSERT_NE(zone, nullptr);
      ASSERT_TRUE(zone->activeInHierarchy()) << "the zone waits, shown";
      EXPECT_EQ(arrowTarget(gpm), zone) << "and the arrow points at it";
      SceneObject* thing = std::string(s.what) == "truck" ? gpm.truck.get() : engine.find(root + s.what);
      ASSERT_NE(thing, nullptr);
      ASSERT_TRUE(thing->activeInHierarchy());
      // Set down just above the zone's floor, turned as the zone is.
      const float lift = thing == gpm.truck.get() ? 0.9f : 0.5f;
      thing->transform().setPosition(zone->transform().position() + glm::vec3(0, lift, 0));
      thing->transform().setRotation(zone->transform().rotation());
      test::runSeconds(engine, 3.0);
      ASSERT_FALSE(GameConstants::isLevelFail);
      const bool last = i + 1 == c.steps.size();
      if (!last) {
        EXPECT_FALSE(zone->activeSelf()) << "a finished zone hides itself";
        EXPECT_FALSE(GameConstants::isLevelComplete);
      }
    }
    EXPECT_TRUE(GameConstants::isLevelComplete);
    // No stage stopped at an unwired reference (the ad networks, never started here, may complain).
    for (const std::string& e : logs.errors()) EXPECT_EQ(e.find(" stopped"), std::string::npos) << e;
  }

  static SceneObject* arrowTarget(GamePlayManager& gpm) {
    return deref(gpm.arrow->getComponent<MyLookAt>()).target.get();
  }

  test::LogCapture logs;
  SettingsStore store;
  Engine engine;
};

// The level's own hazards, reached in play: fragile boxes knocked down onto the floor fail the
// level 3 s after they land there; a vehicle over the quay edge fails it at once.
TEST(LevelHazards, FragileBoxesOnTheFloorAndTheSeaFailTheLevel) {
  SettingsStore store;
  SettingsStore::setCurrent(&store);
  struct Case {
    int level;
    const char* what;  // under the level root, or "truck"
    glm::vec3 to;
    double failsWithin;
  };
  const Case cases[] = {
      {1, "pack2Level1", {-100, 0.6, -34}, 3.5},   // rack A's boxes on its floor
      {8, "packagesOnApron", {33, 0.6, 92}, 3.5},  // the container's boxes on the apron
      {2, "truck", {-20, 0.9, 101.5}, 0.6},        // the truck over the quay edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    GameConstants::activeLevel = c.level;
    GameConstants::isLevelFail = false;
    Engine run;
    run.activateScene(parseSceneFile(run.scenePath("GamePlay"), run.contentDir()));
    test::runFrames(run, 3);
    GamePlayManager& gpm = deref(run.findObjectOfType<GamePlayManager>());
    SceneObject& thing =
        std::string(c.what) == "truck" ? *gpm.truck : deref(run.find("level" + std::to_string(c.level) + "/" + c.what));
    thing.transform().setPosition(c.to);
    test::runSeconds(run, c.failsWithin - 0.5);
    EXPECT_FALSE(gpm.levelFailPanel->activeSelf()) << "not before its time";
    test::runSeconds(run, 1.0);
    EXPECT_TRUE(gpm.levelFailPanel->activeSelf());
  }
  SettingsStore::setCurrent(nullptr);
  GameConstants::activeLevel = 1;
  GameConstants::isLevelFail = false;
}

TEST_F(LevelChain, Level1) { play({1, {{"pack1Level1", "zoneStart"}}}); }
TEST_F(LevelChain, Level2) {
  play({2, {{"truck", "zoneParking"}, {"truck2Level2/pack3Level2", "zoneEnd1"}, {"truck2Level2/loadB", "zoneEnd2"}}});
}
TEST_F(LevelChain, Level3) { play({3, {{"pack1Level3", "zoneStart"}}}); }
TEST_F(LevelChain, Level4) {
  play({4,
        {{"truck", "zoneParking"},
         {"truck2Level4/pack5Level4", "zoneEnd1"},
         {"truck2Level4/pack4Level4", "zoneEnd2"},
         {"truck2Level4/pack3Level4", "zoneEnd3"}}});
}
TEST_F(LevelChain, Level5) { play({5, {{"wreckedCar", "zoneStart"}}}); }
TEST_F(LevelChain, Level6) {
  play({6, {{"palletA", "zoneEnd1"}, {"carA", "zoneEnd2"}, {"palletB", "zoneEnd3"}, {"carB", "zoneEnd4"}}});
}
TEST_F(LevelChain, Level7) {
  play({7,
        {{"pack1Level7", "zoneOne"},
         {"pack3Level7", "zoneTwo"},
         {"truck", "zoneParking"},
         {"truck2Level7/bundleA", "zoneEnd1"},
         {"truck2Level7/pack4Level7", "zoneEnd2"}}});
}
TEST_F(LevelChain, Level8) {
  play({8,
        {{"pack1Level8", "zoneStart1"},
         {"pack3Level8", "zoneStart2"},
         {"pack4Level8", "zoneStart3"},
         {"pack5Level8", "zoneStart4"},
         {"truck", "zoneParking"},
         {"truck2Level8/itemPallet", "zoneEnd1"},
         {"truck2Level8/itemBarrels", "zoneEnd2"},
         {"truck2Level8/itemPipes", "zoneEnd3"},
         {"truck2Level8/itemCrate", "zoneEnd4"}}});
}

}  // namespace
}  // namespace ys
