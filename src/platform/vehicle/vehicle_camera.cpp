#include "platform/vehicle/vehicle_camera.h"

#include <cmath>

namespace ys {

YS_COMPONENT(VehicleCamera, t) {
  t.field("target", &VehicleCamera::target);
  t.field("height", &VehicleCamera::height);
  t.field("distance", &VehicleCamera::distance);
  t.field("smoothing", &VehicleCamera::smoothing);
  t.field("lookHeight", &VehicleCamera::lookHeight);
  t.op("setHeight", &VehicleCamera::setHeight);
  t.op("setDistance", &VehicleCamera::setDistance);
}

void VehicleCamera::onLateUpdate() {
  SceneObject* t = target.get();
  if (!t) return;  // nothing to follow yet
  const Transform& tt = t->transform();
  glm::vec3 forward = tt.forward();
  forward.y = 0;
  forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
  glm::vec3 desired = tt.position() - forward * distance + glm::vec3(0, height, 0);
  glm::vec3 now = transform().position();
  bool snap = following_.get() != t || smoothing <= 0;
  following_ = target;
  float k = snap ? 1.0f : 1.0f - std::exp(-smoothing * engine().deltaTime());
  transform().setPosition(now + (desired - now) * k);
  transform().lookAt(tt.position() + glm::vec3(0, lookHeight, 0));
}

}  // namespace ys
