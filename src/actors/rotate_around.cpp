/*
 * Reads the centre of the circle once at start, so the target is neither followed nor needed
 * afterwards.
 */
#include "actors/rotate_around.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(RotateAround, t) {
  t.field("target", &RotateAround::target);
  t.field("speedMod", &RotateAround::speedMod);
}

void RotateAround::onStart() {
  point = target->transform().position();
  transform().lookAt(point);
}

void RotateAround::onUpdate() {
  // At the default speedMod of 10 this is 200 degrees per second, a full circle in 1.8 s.
  transform().rotateAround(point, {0.0f, 1.0f, 0.0f}, 20.0f * speedMod * Time::deltaTime());
}

}  // namespace ys
