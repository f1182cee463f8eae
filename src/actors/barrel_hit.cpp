/*
 * Answers hits by the player according to this object's own tag, and runs its destruction as a
 * chain of delayed calls. A barrel books its end directly on the first hit, while cars and
 * containers go through strike, which counts and spaces the hits. Both paths end in destroyed,
 * which plays the sound and deactivates the object.
 */
#include "actors/barrel_hit.h"

#include "platform/core/reflection.h"
#include "platform/physics/rigidbody.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(barrelHit, t) {
  t.field("gpm", &barrelHit::gpm);
  t.field("oneTimeCheck", &barrelHit::oneTimeCheck);
  t.field("barrelBoom", &barrelHit::barrelBoom);
  t.field("carBoom", &barrelHit::carBoom);
  t.field("explode", &barrelHit::explode);
  t.field("totalCount", &barrelHit::totalCount);
  t.field("attackCheck", &barrelHit::attackCheck);
  t.op("barrelDestroying", &barrelHit::barrelDestroying);
  t.op("carDestroying", &barrelHit::carDestroying);
  t.op("destroyed", &barrelHit::destroyed);
  t.op("resumeAttack", &barrelHit::resumeAttack);
}

void barrelHit::onCollision(const Contact& other) {
  // The tag is the other body's object's, or the collider's own when it has no body.
  const SceneObject* o = other.body ? &other.body->gameObject() : other.object.get();
  if (!o || !o->compareTag("Player")) return;
  if (compareTag("barrel")) {
    Rigidbody& rb = deref(getComponent<Rigidbody>());
    rb.setUseGravity(false);
    rb.addImpulse({100.0f, 0.0f, 100.0f});
    // Later hits still push the barrel, but this guard keeps them from counting again or booking a
    // second destruction.
    if (!oneTimeCheck) {
      GameConstants::hitCount++;
      oneTimeCheck = true;
      invoke("barrelDestroying", 3.0f);
      log::info("hit{}", GameConstants::hitCount);
    }
  }
  // strike sets attackCheck, which closes this path until resumeAttack runs.
  if (compareTag("car") && !attackCheck) strike();
  if (compareTag("container") && !attackCheck) strike();
  if (compareTag("environment")) deref(getComponent<Rigidbody>()).addImpulse({20.0f, 4.0f, 20.0f});
}

void barrelHit::strike() {
  totalCount++;
  // With hits at 0, 1, 3.5 and 7 s, the one at 1 s is ignored and the one at 7 s is the third
  // counted; carDestroying then runs at 10 s and destroyed at 13 s.
  if (totalCount == 3) {
    GameConstants::hitCount++;
    deref(getComponent<Rigidbody>()).setUseGravity(false);
    // Without its tag the object matches none of the tests in onCollision, so further hits do
    // nothing.
    gameObject().setTag("Untagged");
    invoke("carDestroying", 3.0f);
  }
  log::info("hit{}", GameConstants::hitCount);
  invoke("resumeAttack", 3.0f);
  attackCheck = true;
}

void barrelHit::barrelDestroying() {
  Rigidbody& rb = deref(getComponent<Rigidbody>());
  // Gravity was off since the hit that booked this step; turning it on again lets the barrel drop.
  rb.setUseGravity(true);
  rb.setMass(30.0f);
  barrelBoom->setActive(true);
  invoke("destroyed", 4.0f);
}

void barrelHit::carDestroying() {
  Rigidbody& rb = deref(getComponent<Rigidbody>());
  rb.setUseGravity(true);
  rb.setMass(30.0f);
  carBoom->setActive(true);
  invoke("destroyed", 3.0f);
}

void barrelHit::destroyed() {
  explode->play();
  gameObject().setActive(false);
}

void barrelHit::resumeAttack() { attackCheck = false; }

}  // namespace ys
