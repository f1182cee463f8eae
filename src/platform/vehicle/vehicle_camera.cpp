/*
 * Places the camera from the target's flattened heading, then turns it to a point near the target.
 * The wanted spot is worked out afresh each frame, while the camera's own position carries over,
 * so the easing closes part of the gap that is left. following_ remembers the last target, to tell
 * a new one.
 */
#include "platform/vehicle/vehicle_camera.h"

#include <cmath>

namespace ys {

YS_COMPONENT(VehicleCamera, t) {
  t.field("target", &VehicleCamera::target);
  t.field("height", &VehicleCamera::height);
  t.field("distance", &VehicleCamera::distance);
  t.field("smoothing", &VehicleCamera::smoothing);
  t.field("lookHeight", &VehicleCamera::lookHeight);
  t.field("lookAhead", &VehicleCamera::lookAhead);
  t.field("sideOffset", &VehicleCamera::sideOffset);
  t.field("minDistance", &VehicleCamera::minDistance);
  t.field("maxDistance", &VehicleCamera::maxDistance);
  t.field("minHeight", &VehicleCamera::minHeight);
  t.field("maxHeight", &VehicleCamera::maxHeight);
  t.op("setHeight", &VehicleCamera::setHeight);
  t.op("setDistance", &VehicleCamera::setDistance);
}

void VehicleCamera::onLateUpdate() {
  SceneObject* t = target.get();
  if (!t) return;  // nothing to follow yet
  const Transform& tt = t->transform();
  glm::vec3 forward = tt.forward();
  forward.y = 0;
  // A target pointing straight up or down leaves no heading to normalize; +z stands in.
  forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
  auto bound = [](float v, float lo, float hi) {
    if (lo > 0 && v < lo) v = lo;
    if (hi > 0 && v > hi) v = hi;
    return v;
  };
  float d = bound(distance, minDistance, maxDistance), h = bound(height, minHeight, maxHeight);
  glm::vec3 right(forward.z, 0.0f, -forward.x);
  glm::vec3 desired = tt.position() - forward * d + right * sideOffset + glm::vec3(0, h, 0);
  glm::vec3 now = transform().position();
  bool snap = following_.get() != t || smoothing <= 0;
  following_ = target;
  // With smoothing 4 at 60 frames a second k is about 0.064. The exponential makes two half-length
  // frames cover as much as one full one.
  float k = snap ? 1.0f : 1.0f - std::exp(-smoothing * engine().deltaTime());
  transform().setPosition(now + (desired - now) * k);
  transform().lookAt(tt.position() + forward * lookAhead + glm::vec3(0, lookHeight, 0));
}

}  // namespace ys
