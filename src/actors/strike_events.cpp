/*
 * Narrows collisions down to those with an object tagged Player, then fires the bindings in list
 * order.
 */
#include "actors/strike_events.h"

#include "platform/physics/rigidbody.h"

namespace ys {

YS_COMPONENT(StrikeEvents, t) { t.field("onStrike", &StrikeEvents::onStrike); }

void StrikeEvents::onCollision(const Contact& other) {
  // The tag is read from the rigid body's object when there is one, otherwise from the contact's
  // own object.
  const SceneObject* o = other.body ? &other.body->gameObject() : other.object.get();
  if (!o || !o->compareTag("Player")) return;
  for (auto& b : onStrike) b.fire();
}

}  // namespace ys
