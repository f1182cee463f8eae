#pragma once
// A checkpoint of a driving race. Ordinary checkpoints ("checkPoint") pass the player on to the
// next one; finish checkpoints ("Finish") count passes in the shared hit counter, show the count
// out of 2, and complete the level when it reaches exactly 2.
#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace ys {

class GamePlayManager;

class CheckPoints : public Component {
 public:
  Ref<SceneObject> nextCheckPoint;
  Ref<GamePlayManager> gpm;
  Ref<Text> text;

  void onTriggerEnter(const Contact& other) override;
};

}  // namespace ys
