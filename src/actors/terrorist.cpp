/*
 * Polls the shared isAlert flag each frame and answers its rise with a new path, a running
 * animation and a new speed. The flags alertCheck and isDead latch, so the polled alert and the
 * hit are each acted on once.
 */
#include "actors/terrorist.h"

#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "platform/motion/path_mover.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(Terrorist, t) {
  t.field("alertCheck", &Terrorist::alertCheck);
  t.field("isDead", &Terrorist::isDead);
  t.field("blood", &Terrorist::blood);
  t.field("newPath", &Terrorist::newPath);
  t.op("alertFire", &Terrorist::alertFire);
  t.op("hitBody", &Terrorist::hitBody);
}

void Terrorist::onUpdate() {
  if (GameConstants::isAlert && !alertCheck) {
    alertFire();
    alertCheck = true;
  }
}

void Terrorist::alertFire() {
  PathMover& mover = deref(getComponent<PathMover>());
  mover.moveToPath = true;
  // The mover is stopped before its path is replaced, then started on the new one.
  mover.stopMoving();
  mover.setPath(newPath);
  mover.startMoving();
  deref(getComponentInChildren<Animator>()).setBool("isRunning", true);
  mover.startMoving();
  mover.setSpeed(4.0f);
}

void Terrorist::hitBody() {
  // Later hits end here, so the blood, the animation and the stop are not triggered again.
  if (isDead) return;
  blood->setActive(true);
  deref(getComponentInChildren<Animator>()).setBool("isDead", true);
  deref(getComponent<PathMover>()).stopMoving();
  isDead = true;
}

}  // namespace ys
