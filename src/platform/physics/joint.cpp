/*
 * Lists a joint with the physics world while enabled, and delists it on disabling or destruction.
 */
#include "platform/physics/joint.h"

#include "platform/physics/physics_records.h"

namespace ys {

void Joint::onEnable() { enlist<PhysicsWorld>(*this); }
void Joint::onDisable() { delist<PhysicsWorld>(*this); }
Joint::~Joint() {
  if (rec_) delist<PhysicsWorld>(*this);
}

}  // namespace ys
