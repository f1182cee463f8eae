#pragma once
// The gameplay core of the real GamePlay scene with no level arranged, and small zones, loads
// and a vehicle stand-in of the test's own far from the map, moved into each other through real
// physics ticks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "missions/destination_point.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"
#include "play/game_play_manager.h"
#include "support/test_support.h"

namespace ys::test {

// Tells of every collision its object has.
class ContactProbe : public Component {
 public:
  std::function<void()> onHit;
  void onCollision(const Contact&) override {
    if (onHit) onHit();
  }
};

class MissionFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A trigger box of 4 m at `at` with a DestinationPoint; hidden when `shown` is false.
  DestinationPoint& zone(const std::string& name, const std::string& tag, glm::vec3 at, SceneObject* next = nullptr,
                         bool shown = true);
  // A kinematic body of 1 m with a solid box, 20 m above `at`.
  SceneObject& probe(const std::string& name, const std::string& tag, glm::vec3 at);
  // Moves a probe to `to` and runs `frames` frames.
  void moveTo(SceneObject& o, glm::vec3 to, int frames = 3);
  // A plain object for the level objects the stages show and hide.
  SceneObject& thing(const std::string& name, bool shown = true);
  // Runs frames, counting how often the stage fade was started.
  void frames(int n);
  void seconds(double s);
  int fades() const { return fades_; }
  int logCount(const std::string& text);
  std::vector<std::string> objectiveTexts();
  int panelShows(const std::string& path);

  LogCapture logs;
  SettingsStore store;
  Engine e;
  GamePlayManager* gpm = nullptr;
  SceneObject* fadeOverlay = nullptr;
  int fades_ = 0;
  size_t firstLine_ = 0;
};

}  // namespace ys::test
