#pragma once
// The goat: an animal driven like a vehicle, whose clips follow the throttle (walk forward at
// 0.1 and above, walk backward at -0.01 and below, breathe idly and stand fixed in between),
// with button actions: run (until idle or restore), ram (0.75 s) and howl (2.75 s), during which
// the throttle does not change the clip.
#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class AnimationLoader : public Component {
 public:
  Ref<SceneObject> goat;
  bool updateCheck = true;
  Ref<SceneObject> runbutton;
  bool isAttacking = false;
  bool ishowling = false;
  Ref<GamePlayManager> gpm;

  void onUpdate() override;
  void run();
  void attacking();
  void notAttacking();
  void Howl();
  void notHowl();
  void idle();
  void restore();
  void levelcomplete();
};

}  // namespace ys
