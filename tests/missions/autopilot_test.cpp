// The autopilot on a small route of the test's own, laid into level 1 of the real GamePlay
// scene: it taps the objective box away, drives the real forklift through real physics along
// its waypoints and into the zone the arrow points at.
#include "play/autopilot.h"

#include <gtest/gtest.h>

#include "missions/destination_point.h"
#include "platform/core/scene_file.h"
#include "platform/physics/box_collider.h"
#include "platform/store/settings_store.h"
#include "play/autopilot_step.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys {
namespace {

class AutopilotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore::setCurrent(&store);
    e.transcript().keepInMemory(true);
    for (bool* f : {&GameConstants::firstObjectiveCleared, &GameConstants::secondObjectiveCleared}) *f = false;
    GameConstants::activeLevel = 1;
    e.activateScene(parseSceneFile(e.scenePath("GamePlay"), e.contentDir()));
    root = e.find("level1");
    start = e.find("level1/startPoint")->transform().position();
    // Whatever the level holds already is not this test's: its own route replaces it.
    if (SceneObject* old = root->transform().find("route")) old->setName("oldRoute");
    route = &e.createObject("route", root);
  }
  void TearDown() override { SettingsStore::setCurrent(nullptr); }

  AutopilotStep& step(const std::string& action, glm::vec3 offset, float yaw = 0) {
    auto& o = e.createObject("w" + std::to_string(route->transform().childCount()), route);
    o.transform().setPosition(start + offset);
    o.transform().setEulerAngles({0, yaw, 0});
    auto& s = o.addComponent<AutopilotStep>();
    s.action = action;
    return s;
  }
  DestinationPoint& endZone(glm::vec3 offset) {
    auto& o = e.createObject("testEnd", root);
    o.setTag("end");
    o.transform().setPosition(start + offset + glm::vec3(0, 1, 0));
    auto& box = o.addComponent<BoxCollider>();
    box.size = glm::vec3(4, 3, 4);
    box.isTrigger = true;
    auto& dp = o.addComponent<DestinationPoint>();
    dp.gpm = Ref<GamePlayManager>(e.findObjectOfType<GamePlayManager>());
    return dp;
  }
  // Runs until the autopilot ends the run, at most `limit` seconds.
  double play(double limit) {
    auto& pilot = e.system<Autopilot>();
    pilot.quitAfter = 0.5f;
    while (!e.quitRequested() && e.time() < limit) e.frame(Engine::kFixedDelta);
    return e.time();
  }
  int controlRecords(const std::string& control) {
    int n = 0;
    for (auto& l : e.transcript().lines())
      if (l["kind"] == "control" && l["control"] == control) ++n;
    return n;
  }
  SettingsStore store;
  Engine e;
  SceneObject* root = nullptr;
  SceneObject* route = nullptr;
  glm::vec3 start{0.0f};
};

TEST_F(AutopilotRun, DrivesTheRouteIntoTheArrowsZoneAndCompletes) {
  step("drive", {0, 0, 12});
  step("zone", {}).tolerance = 0.5f;
  endZone({8, 0, 24});
  const double t = play(60);
  auto& pilot = e.system<Autopilot>();
  EXPECT_EQ(pilot.outcome(), Autopilot::Outcome::Complete) << "after " << t << " s";
  EXPECT_LT(t, 30.0);
  EXPECT_FALSE(e.find("overlay/dialogScript")->activeSelf()) << "OK was tapped";
  EXPECT_GT(controlRecords("gas"), 0);
  EXPECT_GT(controlRecords("steer"), 0);
}

}  // namespace
}  // namespace ys
