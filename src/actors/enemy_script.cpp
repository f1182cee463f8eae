/*
 * Polls the shared alert flag every frame and turns its first sighting into a run, with
 * `alertCheck` as the latch. Death is a second latch: once set, it blocks `startRunning` and stops
 * the path mover on every update.
 */
#include "actors/enemy_script.h"

#include <algorithm>
#include <array>

#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "platform/motion/path_mover.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(EnemyScript, t) {
  t.field("alertCheck", &EnemyScript::alertCheck);
  t.field("isDead", &EnemyScript::isDead);
  t.op("startRunning", &EnemyScript::startRunning);
  t.op("Death", &EnemyScript::Death);
}

void EnemyScript::onUpdate() {
  if (GameConstants::isAlert && !alertCheck) {
    startRunning();
    alertCheck = true;
  }
  // Repeated each frame, so a mover that something else restarts is halted again at the next
  // update.
  if (isDead) deref(getComponent<PathMover>()).stopMoving();
}

void EnemyScript::startRunning() {
  if (isDead) return;
  const int level = GameConstants::activeLevel;
  // Level 6 is also in `walking`, so it passes through both blocks: this one starts the mover, and
  // the next sets the same speed of 3 again.
  if (level == 6) {
    deref(getComponentInChildren<Animator>()).setBool("isRun", true);
    PathMover& mover = deref(getComponent<PathMover>());
    mover.startMoving();
    mover.setSpeed(3.0f);
  }
  // In these levels the figure walks its path already: the alert only quickens it.
  static constexpr std::array<int, 10> walking{2, 4, 6, 7, 9, 10, 11, 13, 14, 15};
  if (std::find(walking.begin(), walking.end(), level) != walking.end()) {
    log::info("1");
    deref(getComponentInChildren<Animator>()).setBool("isRun", true);
    deref(getComponent<PathMover>()).setSpeed(3.0f);
  } else {
    // Levels outside the list, such as 1 or 3, start moving here at whatever speed the mover
    // already has.
    log::info("2");
    deref(getComponentInChildren<Animator>()).setBool("isRun", true);
    deref(getComponent<PathMover>()).startMoving();
  }
}

void EnemyScript::Death() {
  deref(getComponentInChildren<Animator>()).setBool("isDead", true);
  isDead = true;
}

}  // namespace ys
