/*
 * Moves the fork carriage up and down while the slider is held. The press and release handlers
 * flip GameConstants::entryCheck, liftMove copies the slider's value into liftValue, and onUpdate
 * turns the two into a new local height.
 */
#include "missions/fork_lifter_controller.h"

#include <algorithm>

#include "platform/core/reflection.h"
#include "platform/ui/slider.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(ForkLifterController, t) {
  t.field("forkSlider", &ForkLifterController::forkSlider);
  t.field("liftValue", &ForkLifterController::liftValue);
  t.field("gpm", &ForkLifterController::gpm);
  t.op("liftMove", &ForkLifterController::liftMove);
  t.op("pointerDown", &ForkLifterController::pointerDown);
  t.op("pointerUp", &ForkLifterController::pointerUp);
}

// By the frame, whatever the time scale: the lift runs at the frame rate.
void ForkLifterController::onUpdate() {
  // The flag is true while the slider is not held, so the carriage rests.
  if (GameConstants::entryCheck) return;
  Transform& t = transform();
  // At a slider value of 1 the full travel from -0.8 to 1.06 takes 62 frames.
  glm::vec3 p = t.localPosition() + glm::vec3(0.0f, liftValue * kStep, 0.0f);
  t.setLocalPosition({kX, std::clamp(p.y, kLowest, kHighest), kZ});
}

void ForkLifterController::liftMove() { liftValue = forkSlider->value; }

void ForkLifterController::pointerDown() { GameConstants::entryCheck = false; }

void ForkLifterController::pointerUp() {
  forkSlider->setValue(0.0f);
  GameConstants::entryCheck = true;
}

}  // namespace ys
