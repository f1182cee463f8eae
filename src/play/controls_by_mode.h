#pragma once
// Shows the on-screen controls of the chosen play mode: the pedals and steering buttons in race
// mode (1), the joystick in any other mode, as the vehicle controls read them.
#include "platform/core/engine.h"

namespace ys {

class ControlsByMode : public Component {
 public:
  Ref<SceneObject> raceControls;
  Ref<SceneObject> joystickControls;

  void onEnable() override;
  void onUpdate() override;

 private:
  int shownMode_ = 0;
};

}  // namespace ys
