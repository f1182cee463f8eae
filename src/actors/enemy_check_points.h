#pragma once
// A checkpoint of the rival's course (the rival is tagged "enemy"): passing it moves the course
// on to `nextCheckPoint`; the finish ("enemyFinish") counts the rival's laps and its second
// finish fails the level. The count lives on the finish itself for the whole level.
#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class EnemyCheckPoints : public Component {
 public:
  Ref<SceneObject> nextCheckPoint;
  Ref<GamePlayManager> gpm;
  int enemyHitCount = 0;

  void onTriggerEnter(const Contact& other) override;
};

}  // namespace ys
