/*
 * Turns water hits into fire stages and then into level progress. The count lives in
 * `GameConstants`, so all instances add to the same total. The last stage starts a timed chain:
 * fade, `completeScene` after 2.5 seconds, then `levelcomplete` or `returnToGame` 4 seconds later,
 * each choosing by the active level.
 */
#include "actors/my_particle_system.h"

#include "platform/core/reflection.h"
#include "play/dialog_script.h"
#include "play/game_play_manager.h"
#include "play/my_screen_fader.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(MyParticleSystem, t) {
  t.field("val", &MyParticleSystem::val);
  t.field("fireHigh", &MyParticleSystem::fireHigh);
  t.field("fireMedium", &MyParticleSystem::fireMedium);
  t.field("fireLow", &MyParticleSystem::fireLow);
  t.field("gpm", &MyParticleSystem::gpm);
  t.op("completeScene", &MyParticleSystem::completeScene);
  t.op("returnToGame", &MyParticleSystem::returnToGame);
  t.op("levelcomplete", &MyParticleSystem::levelcomplete);
}

void MyParticleSystem::onStart() {
  part = getComponent<ParticleSystem>();
  collisionEvents.clear();
}

void MyParticleSystem::onParticleCollision(SceneObject&) {
  // `n` is the count before this hit, so the 26th hit brings the step at 25 and the 101st puts the
  // fire out.
  const int n = GameConstants::hitCount;
  GameConstants::hitCount = n + 1;
  val = static_cast<float>(n);
  if (n == 25) {
    fireHigh->setActive(false);
    fireMedium->setActive(true);
  }
  if (val == 50.0f) {
    fireMedium->setActive(false);
    fireLow->setActive(true);
  }
  // The test is for equality, so hits that land during the fade raise the count past 100 without
  // starting the chain again. Whole numbers this small are exact as floats.
  if (val == 100.0f) {
    fireLow->setActive(false);
    gpm->screenFader->startFade();
    invoke("completeScene", 2.5f);
  }
}

void MyParticleSystem::completeScene() {
  switch (GameConstants::activeLevel) {
    case 1:
    case 2:
      gpm->mainCanvas->setActive(false);
      invoke("levelcomplete", 4.0f);
      break;
    case 5:
    case 8:
      gpm->mainCanvas->setActive(false);
      // The flag tells the two fires apart: the first one to go out sets it and returns to play,
      // the second finds it set and completes the level.
      if (GameConstants::firstObjectiveCleared) {
        invoke("levelcomplete", 4.0f);
      } else {
        GameConstants::firstObjectiveCleared = true;
        invoke("returnToGame", 4.0f);
      }
      break;
    case 7:
      invoke("returnToGame", 4.0f);
      break;
    default:
      break;
  }
}

void MyParticleSystem::returnToGame() {
  switch (GameConstants::activeLevel) {
    case 5:
      gpm->mainCanvas->setActive(true);
      gpm->dialogScript->showObjBox("Now extinguish the city shop");
      GameConstants::hitCount = 0;
      break;
    case 7:
      gpm->mainCanvas->setActive(true);
      // Until this reset the count stays above 100 and no stage can trigger; from 0 the next fire
      // steps through all of them.
      GameConstants::hitCount = 0;
      break;
    case 8:
      gpm->dialogScript->showObjBox("Now extinguish the city shop");
      gpm->mainCanvas->setActive(true);
      GameConstants::hitCount = 0;
      break;
    default:
      break;
  }
}

void MyParticleSystem::levelcomplete() {
  gpm->mainCanvas->setActive(true);
  gpm->LevelComplete();
}

}  // namespace ys
