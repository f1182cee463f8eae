/*
 * Reads back its own local yaw each frame, so other movers can still steer the object.
 */
#include "actors/straight_traffic.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(StraightTraffic, t) {}

void StraightTraffic::onUpdate() {
  Transform& t = transform();
  t.setLocalEulerAngles({0.0f, t.localEulerAngles().y, 0.0f});
}

}  // namespace ys
