/*
 * Keeps the chosen play mode in two places, currentMode for this screen and
 * GameConstants::activeMode for the rest of the game. Pressing a mode button sets both at once, 1
 * for race and 2 for rampage.
 */
#include "frontend/mode_selection.h"

#include "platform/core/reflection.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(ModeSelection, t) {
  t.field("btnSound", &ModeSelection::btnSound);
  t.field("currentMode", &ModeSelection::currentMode);
  t.op("raceMode", &ModeSelection::raceMode);
  t.op("rampageMode", &ModeSelection::rampageMode);
  t.op("toLevelSelection", &ModeSelection::toLevelSelection);
  t.op("toMainMenu", &ModeSelection::toMainMenu);
}

// Picks up the mode chosen earlier, so toLevelSelection writes back that value rather than the
// default 1.
void ModeSelection::onStart() { currentMode = GameConstants::activeMode; }

void ModeSelection::raceMode() {
  GameConstants::activeMode = 1;
  currentMode = 1;
  log::info("raceSelected");
}

void ModeSelection::rampageMode() {
  GameConstants::activeMode = 2;
  currentMode = 2;
  log::info("rampageSelected");
}

void ModeSelection::toLevelSelection() {
  GameConstants::activeMode = currentMode;
  btnSound->play();
  engine().loadScene("LevelSelection");
}

void ModeSelection::toMainMenu() {
  btnSound->play();
  engine().loadScene("MainMenu");
}

}  // namespace ys
