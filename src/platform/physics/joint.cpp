#include "platform/physics/joint.h"

#include "platform/physics/physics_records.h"

namespace ys {

void Joint::onEnable() { engine().system<PhysicsWorld>().addJoint(*this); }
void Joint::onDisable() {
  if (auto* w = worldOf(*this)) w->removeJoint(*this);
}
Joint::~Joint() {
  if (rec_)
    if (auto* w = worldOf(*this)) w->removeJoint(*this);
}

}  // namespace ys
