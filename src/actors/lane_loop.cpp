/*
 * Measures a car's progress along the heading saved at start and puts it back once the lane is
 * used up.
 */
#include "actors/lane_loop.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(LaneLoop, t) {
  t.field("length", &LaneLoop::length);
  t.field("offset", &LaneLoop::offset);
}

void LaneLoop::onStart() {
  heading_ = transform().rotation();
  start_ = transform().position() - heading_ * glm::vec3(0, 0, 1) * offset;
}

void LaneLoop::onUpdate() {
  Transform& t = transform();
  const glm::vec3 along = heading_ * glm::vec3(0, 0, 1);
  // Only distance along the heading counts, not sideways drift. With `length` 100 and `offset` 30,
  // the first trip is 70 metres.
  if (glm::dot(t.position() - start_, along) < length) return;
  t.setPosition(start_);
  t.setRotation(heading_);
}

}  // namespace ys
