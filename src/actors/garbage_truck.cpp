/*
 * Drives two timed sequences in which each step schedules the next by its registered name. The
 * garbage chain runs from `pickUpGarbage` through drop and fade to `returnToGame`, 7 + 7 + 1.3 =
 * 15.3 seconds in all, and then branches on the active level. The civilian chain works through
 * that figure's `MyWayPoint` and ends by setting the shared first-objective flag. `Complete` and
 * `Fail` pass the outcome to the game manager.
 */
#include "actors/garbage_truck.h"

#include "actors/my_way_point.h"
#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "platform/physics/rigidbody.h"
#include "play/dialog_script.h"
#include "play/game_play_manager.h"
#include "play/my_screen_fader.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(GarbageTruck, t) {
  t.field("gpm", &GarbageTruck::gpm);
  t.field("civilian", &GarbageTruck::civilian);
  t.field("trashCan", &GarbageTruck::trashCan);
  t.field("hooks", &GarbageTruck::hooks);
  t.field("truckBody", &GarbageTruck::truckBody);
  t.field("garbage", &GarbageTruck::garbage);
  t.field("nextDestination", &GarbageTruck::nextDestination);
  t.op("pickUpGarbage", &GarbageTruck::pickUpGarbage);
  t.op("dropGarbage", &GarbageTruck::dropGarbage);
  t.op("startFade", &GarbageTruck::startFade);
  t.op("returnToGame", &GarbageTruck::returnToGame);
  t.op("CivilianReturn", &GarbageTruck::CivilianReturn);
  t.op("CivilianReturn2", &GarbageTruck::CivilianReturn2);
  t.op("CivilianReturn3", &GarbageTruck::CivilianReturn3);
  t.op("Complete", &GarbageTruck::Complete);
  t.op("Fail", &GarbageTruck::Fail);
}

void GarbageTruck::pickUpGarbage() {
  // Parenting the can to the hooks makes it follow them through the lifting and tipping
  // animations.
  trashCan->transform().setParent(hooks.get());
  deref(getComponent<Animator>()).setBool("isPick", true);
  invoke("dropGarbage", 7.0f);
}

void GarbageTruck::dropGarbage() {
  deref(getComponent<Animator>()).setBool("isDrop", true);
  invoke("startFade", 7.0f);
}

void GarbageTruck::startFade() {
  gpm->screenFader->startFade();
  invoke("returnToGame", 1.3f);
}

void GarbageTruck::returnToGame() {
  // Physics control of the vehicle is given back before the player, camera and canvas are shown
  // again.
  deref(gpm->player->getComponent<Rigidbody>()).setKinematic(false);
  gpm->player->setActive(true);
  gpm->mainCam->setActive(true);
  gpm->mainCanvas->setActive(true);
  const int level = GameConstants::activeLevel;
  if (level == 1) gpm->dialogScript->showObjBox("Now Go to Junk Yard and dump the garbage !");
  if (level == 5) invoke("Complete", 1.0f);
  if (level == 3) invoke("Complete", 1.0f);
  // Levels 6, 7 and 8 show their message only once the second objective is cleared; before that,
  // play resumes without one.
  if (level == 6 && GameConstants::secondObjectiveCleared)
    gpm->dialogScript->showObjBox("Now Go to Junk Yard and dump the garbage !");
  if (level == 7 && GameConstants::secondObjectiveCleared)
    gpm->dialogScript->showObjBox("Now collect garbage from one other location!");
  if (level == 8 && GameConstants::secondObjectiveCleared)
    gpm->dialogScript->showObjBox("Now collect garbage from one other location and dump the garbage");
}

void GarbageTruck::CivilianReturn() {
  Animator& a = deref(civilian->getComponentInChildren<Animator>());
  a.setBool("isIdle", true);
  a.setBool("isWalking", true);
  // A walker that halted at the end of its path has `num` 0 and `go` false, so setting `reverse`
  // alone does not move it. Half a second later `go` sends it toward the first point.
  deref(civilian->getComponent<MyWayPoint>()).reverse = true;
  invoke("CivilianReturn2", 0.5f);
}

void GarbageTruck::CivilianReturn2() {
  deref(civilian->getComponent<MyWayPoint>()).go = true;
  // The civilian is hidden by time, not by arrival: at a speed of 2 it covers about 9 units in 4.5
  // seconds.
  invoke("CivilianReturn3", 4.5f);
}

void GarbageTruck::CivilianReturn3() {
  civilian->setActive(false);
  if (!GameConstants::firstObjectiveCleared) GameConstants::firstObjectiveCleared = true;
}

void GarbageTruck::Complete() { gpm->LevelComplete(); }

void GarbageTruck::Fail() {
  GameConstants::noteFailCause(FailCause::GarbageFailed);
  gpm->GameOver();
}

}  // namespace ys
