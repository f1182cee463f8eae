/*
 * Registers the mover's fields by name and, on each update, applies its two rates scaled by the
 * frame time.
 */
#include "platform/motion/constant_mover.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(ConstantMover, t) {
  t.field("translation", &ConstantMover::translation);
  t.field("rotation", &ConstantMover::rotation);
  t.field("translateInWorld", &ConstantMover::translateInWorld);
  t.field("rotateInWorld", &ConstantMover::rotateInWorld);
  t.field("unscaledTime", &ConstantMover::unscaledTime);
}

void ConstantMover::onUpdate() {
  const float dt = unscaledTime ? engine().unscaledDeltaTime() : engine().deltaTime();
  // With no time passed there is nothing to move, so the transform stays untouched.
  if (dt == 0.0f) return;
  Transform& tr = transform();
  // A rate of 2 over 0.5 seconds shifts by 1 unit.
  if (translation != glm::vec3(0.0f)) tr.translate(translation * dt, translateInWorld);
  if (rotation != glm::vec3(0.0f)) tr.rotate(rotation * dt, rotateInWorld);
}

}  // namespace ys
