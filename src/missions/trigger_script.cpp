/*
 * Reacts to a box entering a tagged zone by fading and then, after a delay, running one step of
 * the level. The first entry schedules showNext or showTruck by name, and that step swaps the
 * level 7 objects and activates nextDestination in place of this zone. Two flags guard the path:
 * oneTimeCheck stops a second scheduling, twoTimeCheck a second run.
 */
#include "missions/trigger_script.h"

#include "missions/destination_point.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "play/dialog_script.h"
#include "play/game_play_manager.h"
#include "play/level_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(TriggerScript, t) {
  t.field("gpm", &TriggerScript::gpm);
  t.field("nextDestination", &TriggerScript::nextDestination);
  t.op("showNext", &TriggerScript::showNext);
  t.op("showTruck", &TriggerScript::showTruck);
}

void TriggerScript::onStart() {
  gpm = Ref<GamePlayManager>(engine().findObjectOfType<GamePlayManager>());
  // A zone tagged "sea" still gets its manager but leaves the arrows alone.
  if (compareTag("sea")) return;
  DestinationPoint::pointArrowsAt(*gpm, gameObject());
}

void TriggerScript::onTriggerEnter(const Contact& other) {
  const SceneObject& o = *other.object;
  if (compareTag("one") && o.compareTag("box")) {
    // Outside the oneTimeCheck test, so a further box fades again without scheduling the step
    // again.
    gpm->fadeIn(1.5f);
    if (!oneTimeCheck) {
      invoke("showNext", 1.2f);
      oneTimeCheck = true;
    }
  }
  if (compareTag("two") && o.compareTag("box")) {
    gpm->fadeIn(1.5f);
    if (!oneTimeCheck) {
      invoke("showTruck", 1.2f);
      oneTimeCheck = true;
    }
  }
}

void TriggerScript::showNext() {
  // Guards direct calls too, since the method is also registered as an operation.
  if (twoTimeCheck) return;
  twoTimeCheck = true;
  log::info("kia");
  GamePlayManager& m = *gpm;
  m.dialogScript->showObjBox("Pick up one more package !");
  m.lm->pack1Level7->setActive(false);
  m.lm->pack2Level7->setActive(true);
  GameConstants::firstObjectiveCleared = true;
  gameObject().setActive(false);
  nextDestination->setActive(true);
}

void TriggerScript::showTruck() {
  if (twoTimeCheck) return;
  twoTimeCheck = true;
  log::info("kiu");
  GamePlayManager& m = *gpm;
  DestinationPoint::truckHandOver(m, "Now deliver these Wooden rack to warehouse !", *m.lm->pack3Level7,
                                  *m.lm->truck1Level7);
  gameObject().setActive(false);
  nextDestination->setActive(true);
}

}  // namespace ys
