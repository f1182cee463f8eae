/*
 * Switches two sets of controls when the mode changes; onEnable() sets the remembered mode to 0,
 * so the next update with a non-zero mode sets both objects again.
 */
#include "play/controls_by_mode.h"

#include "platform/core/reflection.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(ControlsByMode, t) {
  t.field("raceControls", &ControlsByMode::raceControls);
  t.field("joystickControls", &ControlsByMode::joystickControls);
}

void ControlsByMode::onEnable() { shownMode_ = 0; }

void ControlsByMode::onUpdate() {
  if (GameConstants::activeMode == shownMode_) return;
  shownMode_ = GameConstants::activeMode;
  raceControls->setActive(shownMode_ == 1);
  joystickControls->setActive(shownMode_ != 1);
}

}  // namespace ys
