/*
 * Moves the player along a chain of checkpoints: the one touched hides itself and shows its
 * successor. Finish checkpoints also add to GameConstants::hitCount, which is shared so that
 * passes through separate finish objects add up.
 */
#include "missions/check_points.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(CheckPoints, t) {
  t.field("nextCheckPoint", &CheckPoints::nextCheckPoint);
  t.field("gpm", &CheckPoints::gpm);
  t.field("text", &CheckPoints::text);
}

void CheckPoints::onTriggerEnter(const Contact& other) {
  const SceneObject& o = *other.object;
  if (compareTag("checkPoint") && o.compareTag("Player")) {
    gameObject().setActive(false);
    nextCheckPoint->setActive(true);
  }
  if (compareTag("Finish") && o.compareTag("Player")) {
    // The count includes this pass: starting from 0, the first shows "1 / 2" and the second "2 /
    // 2", which completes the level.
    const int count = ++GameConstants::hitCount;
    gameObject().setActive(false);
    nextCheckPoint->setActive(true);
    text->setText(std::to_string(count) + " / 2");
    log::info("hitcount: {}", count);
    // Exactly 2: a count pushed past it by other hits never completes the race.
    if (count == 2) gpm->LevelComplete();
  }
}

}  // namespace ys
