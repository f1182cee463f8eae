#pragma once
// The mission trigger of the gameplay scene. Its own tag picks its role: a delivery zone for a
// load ("start" on the truck bed, "end" at the destination, which also takes the vehicle itself),
// a parking zone for the truck ("parking"), a load the forks pick up ("box" shows where it goes,
// "packages" fails the level when it falls to the ground), or the sea ("sea"). Zones are chained
// through `nextDestination`: a finished zone hides itself and shows the next one, which points
// the target arrows at itself the first time it shows.
//
// A contact starts the screen fade and schedules the zone's stage 1.2 s later; the stages
// (`truckActive`, `reactiveLifter`, `endScene`) rearrange the level by its number and the stage
// flags, so every level's content lives in one place (destination_point_stages.cpp).
#include <string>

#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class DestinationPoint : public Component {
 public:
  Ref<GamePlayManager> gpm;
  Ref<SceneObject> nextDestination;

  void onStart() override;
  void onTriggerEnter(const Contact& other) override;
  void onCollision(const Contact& other) override;

  void truckActive();
  void reactiveLifter();
  void endScene();
  void Complete();
  void gameFailedScenario();
  void GameOver();
  void Fail();

  // Read-only views of the one-shot guards, for tests and tools.
  bool scheduledLoading() const { return onceCheck; }
  bool scheduledEnd() const { return endCheck; }
  bool startedParkingFade() const { return parkingCheck; }
  bool completedLevel() const { return completeTimeCheck; }
  bool ranLevel7Loading() const { return finalCheck; }

  // The common stage steps, shared with the pickup triggers.
  static void truckHandOver(GamePlayManager& m, const std::string& text, SceneObject& load, SceneObject& marker);
  static void forkliftHandBack(GamePlayManager& m, SceneObject& parkedTruck);
  // Hides `self`, shows `next`.
  static void stageAdvance(SceneObject& self, SceneObject& next);
  // Shows the first target arrow and points both arrows at `zone`.
  static void pointArrowsAt(GamePlayManager& m, SceneObject& zone);

 private:
  void advance();
  void advanceWithArrow();
  void finalStage();

  bool updateCheck = false;
  bool oneTimeCheck = false;
  bool twoTimeCheck = false;
  bool onceCheck = false;
  bool endCheck = false;
  bool parkingCheck = false;
  bool completeTimeCheck = false;
  bool finalCheck = false;
};

}  // namespace ys
