#pragma once
// The arm of the chosen work machine (GameConstants::activeCharacter: 1 cutter, 2 hammer,
// 3 excavator, 4 basket truck). Every frame while the arm control is held (entryCheck false),
// each joint turns by its rotation step about its axis and is then held: the angle about its
// axis clamped into its range, its other two angles fixed. Steps are per frame, not per second,
// and run whatever the time scale.
#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class CraneAnimations : public Component {
 public:
  Ref<GamePlayManager> gpm;
  Ref<SceneObject> cutterMainBody, cutterHand, cutterTool;
  Ref<SceneObject> hammerMainBody, hammerHand, hammerTool;
  Ref<SceneObject> excavatorMainBody, excavatorHand, excavatorTool, excavatorScoop;
  Ref<SceneObject> truckBasket;
  Ref<SceneObject> cutterBlade;
  Ref<SceneObject> drill;
  Ref<SceneObject> scoopSnow;
  float bodyTurnFactor = 5.0f;
  float handTurnFactor = 5.0f;
  float toolTurnFactor = 5.0f;
  float scoopTurnFactor = 5.0f;
  float basketTurnFactor = 5.0f;
  float test1 = 0.0f, test2 = 0.0f;

  void onStart() override {}
  void onUpdate() override;
  void playDrill(bool val);
  void playCytter(bool val);

 private:
  float bodyRotationVal = 0.0f;
  float handRotationVal = 0.0f;
  float toolRotationVal = 0.0f;
  float scoopRotationVal = 0.0f;
  [[maybe_unused]] float basketRotationVal = 0.0f;
  [[maybe_unused]] bool cutterCHeck = false, drillCheck = false;
};

}  // namespace ys
