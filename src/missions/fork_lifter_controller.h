#pragma once
// The forklift's mast control, on the fork carriage (a child of the forklift). Held away from
// 0, the fork slider raises or lowers the carriage by 0.03 × its value a frame (frames, not
// seconds); let go, it snaps back to 0 and the carriage stays where it is. The carriage keeps
// to its local x and z and between its lowest and highest local height every frame the control
// is held (and from the first frame of a level, when the hold flag starts false).
#include "platform/core/engine.h"

namespace ys {

class Slider;
class GamePlayManager;

class ForkLifterController : public Component {
 public:
  Ref<Slider> forkSlider;
  float liftValue = 0.0f;
  Ref<GamePlayManager> gpm;  // wired, not used here

  static constexpr float kStep = 0.03f;
  static constexpr float kLowest = -0.8f;
  static constexpr float kHighest = 1.06f;
  static constexpr float kX = -1.2134f;
  static constexpr float kZ = -1.35f;

  void onUpdate() override;

  // Bound to the slider's value change, press and release.
  void liftMove();
  void pointerDown();
  void pointerUp();
};

}  // namespace ys
