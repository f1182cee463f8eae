/*
 * Recomputes the distance in each late update and lets it choose between hiding the object and
 * aiming it with a fresh label.
 */
#include "cameras/my_look_at.h"

#include <cmath>

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(MyLookAt, t) {
  t.field("target", &MyLookAt::target);
  t.field("distance", &MyLookAt::distance);
  t.field("distTxt", &MyLookAt::distTxt);
}

void MyLookAt::onLateUpdate() {
  distance = glm::length(target->transform().position() - transform().position());
  // Exactly 2.0 already counts as arrival, and the early return leaves the label at its last text.
  if (distance <= 2.0f) {
    gameObject().setActive(false);
    return;
  }
  gameObject().setActive(true);
  transform().lookAt(target->transform().position());
  // Halves round to even: 2.5 shows 2, 3.5 shows 4.
  distTxt->setText("Targets: " + std::to_string(static_cast<long>(std::nearbyint(distance))) + " M");
}

}  // namespace ys
