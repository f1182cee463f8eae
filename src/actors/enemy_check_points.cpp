/*
 * Moves the rival's course along by handing the active state from one checkpoint object to the
 * next. What an entry does depends on this object's own tag; at a finish it also counts.
 */
#include "actors/enemy_check_points.h"

#include "platform/core/reflection.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(EnemyCheckPoints, t) {
  t.field("nextCheckPoint", &EnemyCheckPoints::nextCheckPoint);
  t.field("gpm", &EnemyCheckPoints::gpm);
  t.field("enemyHitCount", &EnemyCheckPoints::enemyHitCount);
}

void EnemyCheckPoints::onTriggerEnter(const Contact& other) {
  const bool rival = other.object->compareTag("enemy");
  if (compareTag("enemyCheckPoints") && rival) {
    gameObject().setActive(false);
    nextCheckPoint->setActive(true);
  }
  if (compareTag("enemyFinish") && rival) {
    enemyHitCount++;
    gameObject().setActive(false);
    nextCheckPoint->setActive(true);
    log::info("enemyHitCount: {}", enemyHitCount);
    // The finish switches itself off at each count, so it has to be made active again before it
    // can reach 2.
    if (enemyHitCount == 2) {
      GameConstants::noteFailCause(FailCause::RivalWon);
      gpm->GameOver();
    }
  }
}

}  // namespace ys
