/*
 * Enters colliders in the physics world, takes them out again, and finds the enabled body above
 * one.
 */
#include "platform/physics/collider.h"

#include "platform/physics/physics_records.h"

namespace ys {

void Collider::onEnable() { enlist<PhysicsWorld>(*this); }
void Collider::onDisable() { delist<PhysicsWorld>(*this); }
Collider::~Collider() {
  // The record still points back at this collider, so the world must drop it first.
  if (rec_)
    if (auto* w = worldOf(*this)) w->removeCollider(*this, false);
}
void Collider::refresh() {
  if (auto* w = worldOf(*this)) w->refreshCollider(*this);
}
void Collider::setTrigger(bool trigger) {
  isTrigger = trigger;
  refresh();
}
Rigidbody* Collider::attachedRigidbody() const {
  for (const SceneObject* o = &gameObject(); o; o = o->transform().parent())
    for (auto* rb : o->getComponents<Rigidbody>())
      if (rb->enabled()) return rb;
  return nullptr;
}

}  // namespace ys
