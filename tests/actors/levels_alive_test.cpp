// The campaign levels' life, in-process on the real GamePlay scene: the chain-hung beam of
// level 7 breaks under a hard knock and fails the level, and a car on the avenue halts for the
// player's truck and moves on 6 s after it has gone, as do the cars on the ring road's south side.
#include <gtest/gtest.h>

#include "actors/actors_fixture.h"
#include "platform/motion/constant_mover.h"
#include "platform/store/settings_store.h"

namespace ys::test {
namespace {

struct Level {
  explicit Level(int level) {
    SettingsStore::setCurrent(&store);
    resetGameState(level);
    e.loadScene("GamePlay");
    runFrames(e, 3);
    root = e.find("level" + std::to_string(level));
  }
  ~Level() { SettingsStore::setCurrent(nullptr); }
  SettingsStore store;
  Engine e;
  SceneObject* root = nullptr;
};

TEST(LevelsAlive, TheBeamOnTheCraneChainHoldsUntilAHardKnockThenFailsLevel7) {
  Level l(7);
  ASSERT_TRUE(l.root && l.root->activeInHierarchy());
  SceneObject& beam = *l.root->transform().find("beamBundle");
  runSeconds(l.e, 3.0);
  EXPECT_FALSE(GameConstants::isLevelFail) << "the chain holds the beam's own weight";
  EXPECT_NEAR(beam.transform().position().y, 14.0f, 0.05f);
  deref(beam.getComponent<Rigidbody>()).addImpulse({30000, 0, 0});  // a hard knock
  runSeconds(l.e, 0.5);
  EXPECT_TRUE(GameConstants::isLevelFail);
  EXPECT_TRUE(l.e.find("panels/levelFailPanel")->activeSelf());
  runSeconds(l.e, 4.0);
  EXPECT_LT(beam.transform().position().y, 2.0f) << "the beam has fallen";
}

TEST(LevelsAlive, AnAvenueCarHaltsForThePlayerAndMovesOnSixSecondsAfter) {
  Level l(4);
  SceneObject& car = *l.root->transform().find("yardLife/traffic/avenueNorth0");
  auto& drive = *car.getComponent<ConstantMover>();
  SceneObject& player = deref(l.e.findWithTag("Player"));  // the truck in this level
  runFrames(l.e, 30);
  EXPECT_TRUE(drive.enabled());
  // The player's vehicle stands 4 m ahead of the car, in its lane.
  auto standAt = [&](glm::vec3 p) { player.transform().setPosition(p); };
  const glm::vec3 ahead = car.transform().position() + car.transform().forward() * 5.0f;
  standAt({ahead.x, 0.9f, ahead.z});
  runFrames(l.e, 5);
  EXPECT_FALSE(drive.enabled());
  const float z = car.transform().position().z;
  runSeconds(l.e, 3.0);
  EXPECT_EQ(car.transform().position().z, z);
  standAt({60, 0.9f, -40});
  runSeconds(l.e, 5.8);
  EXPECT_FALSE(drive.enabled());
  runSeconds(l.e, 0.4);
  EXPECT_TRUE(drive.enabled());
  runSeconds(l.e, 1.0);
  EXPECT_GT(car.transform().position().z, z + 4.0f);
  EXPECT_NEAR(car.transform().up().y, 1.0f, 1e-4) << "kept upright";
}

TEST(LevelsAlive, TheRingRoadsSouthLanesKeepMovingInTheirLanesAndHaltForThePlayer) {
  Level l(4);
  const char* names[] = {"southEastEastbound0", "southEastEastbound1", "southEastWestbound0", "southEastWestbound1",
                         "southWestEastbound0", "southWestEastbound1", "southWestWestbound0", "southWestWestbound1"};
  std::vector<SceneObject*> cars;
  for (const char* n : names) {
    cars.push_back(l.root->transform().find(std::string("yardLife/traffic/") + n));
    ASSERT_NE(cars.back(), nullptr) << n;
  }
  // Over 25 s (more than one lap of a 125 m lane) no car halts for another or for the scenery,
  // and each stays in its lane on its half of the road, upright.
  for (int step = 0; step < 25; ++step) {
    runSeconds(l.e, 1.0);
    for (size_t i = 0; i < cars.size(); ++i) {
      const Transform& t = cars[i]->transform();
      const bool eastbound = std::string(names[i]).find("Eastbound") != std::string::npos;
      const bool eastHalf = std::string(names[i]).find("southEast") == 0;
      EXPECT_TRUE(cars[i]->getComponent<ConstantMover>()->enabled()) << names[i] << " at " << step;
      EXPECT_FLOAT_EQ(t.position().z, eastbound ? -112.5f : -107.5f) << names[i];
      EXPECT_GE(t.position().x * (eastHalf ? 1.0f : -1.0f), 9.9f) << names[i] << " keeps off the junction";
      EXPECT_LE(std::abs(t.position().x), 135.1f) << names[i];
      EXPECT_NEAR(t.up().y, 1.0f, 1e-4) << names[i];
    }
  }
  // The player's truck stands in the westbound lane ahead of a car: it halts, and 6 s after
  // the truck has gone it moves on.
  SceneObject& car = *cars[2];
  auto& drive = *car.getComponent<ConstantMover>();
  SceneObject& player = deref(l.e.findWithTag("Player"));
  const glm::vec3 ahead = car.transform().position() + car.transform().forward() * 5.0f;
  const glm::vec3 home = player.transform().position();
  player.transform().setPosition({ahead.x, 0.9f, ahead.z});
  runFrames(l.e, 5);
  EXPECT_FALSE(drive.enabled());
  const float x = car.transform().position().x;
  runSeconds(l.e, 2.0);
  EXPECT_EQ(car.transform().position().x, x);
  player.transform().setPosition(home);
  runSeconds(l.e, 5.8);
  EXPECT_FALSE(drive.enabled());
  runSeconds(l.e, 0.4);
  EXPECT_TRUE(drive.enabled());
}

}  // namespace
}  // namespace ys::test
