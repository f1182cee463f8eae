#pragma once
// The garbage truck's job: it lifts the trash can with its hooks (7 s), tips it (7 s), fades
// the screen and 1.3 s later hands control back, with the level's follow-up (levels 3 and 5
// complete 1 s later; levels 1, 6, 7 and 8 name the next objective). A second sequence sends
// the civilian back along its path and marks the first stage done when it has left.
#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class GarbageTruck : public Component {
 public:
  Ref<GamePlayManager> gpm;
  Ref<SceneObject> civilian;
  Ref<SceneObject> trashCan;
  Ref<SceneObject> hooks;
  Ref<SceneObject> truckBody;
  Ref<SceneObject> garbage;
  Ref<SceneObject> nextDestination;

  void onStart() override {}
  void pickUpGarbage();
  void dropGarbage();
  void startFade();
  void returnToGame();
  void CivilianReturn();
  void CivilianReturn2();
  void CivilianReturn3();
  void Complete();
  void Fail();
};

}  // namespace ys
