/*
 * Turns the player's arrival at and departure from a trigger into a configured list of effects.
 * `started_` links the two handlers: arrival sets it, leaving requires it, and nothing here clears
 * it.
 */
#include "actors/job_pad.h"

#include "platform/physics/rigidbody.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(JobPad, t) {
  t.field("job", &JobPad::job);
  t.field("once", &JobPad::once);
  t.field("freezePlayer", &JobPad::freezePlayer);
  t.field("raiseAlert", &JobPad::raiseAlert);
  t.field("machine", &JobPad::machine);
  t.field("show", &JobPad::show);
  t.field("hide", &JobPad::hide);
  t.field("onArrive", &JobPad::onArrive);
  t.field("hideOnLeave", &JobPad::hideOnLeave);
  t.field("onLeave", &JobPad::onLeave);
}

void JobPad::onTriggerEnter(const Contact& other) {
  if (!other.object->compareTag("Player") || (once && started_)) return;
  started_ = true;
  log::info("job {}", job);
  if (freezePlayer) deref(other.body.get()).setKinematic(true);
  // The machine and the alert are set before objects are shown and bindings fire, so those already
  // see the new values.
  if (machine != 0) GameConstants::activeCharacter = machine;
  if (raiseAlert) GameConstants::isAlert = true;
  for (auto& o : show) o->setActive(true);
  for (auto& o : hide) o->setActive(false);
  for (auto& b : onArrive) b.fire();
}

void JobPad::onTriggerExit(const Contact& other) {
  // `once` limits arrivals only; after the first one, every departure hides and fires again.
  if (!other.object->compareTag("Player") || !started_) return;
  for (auto& o : hideOnLeave) o->setActive(false);
  for (auto& b : onLeave) b.fire();
}

}  // namespace ys
