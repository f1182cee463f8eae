/*
 * Eases yaw and height separately in each late update, starting from the camera's present
 * transform, so no state is kept between frames. The horizontal place follows from the eased yaw,
 * and without a target the camera stays where it is.
 */
#include "cameras/smooth_follow_c_sharp.h"

#include <algorithm>
#include <cmath>

#include "cameras/camera_math.h"
#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(SmoothFollowCSharp, t) {
  t.field("target", &SmoothFollowCSharp::target);
  t.field("distance", &SmoothFollowCSharp::distance);
  t.field("height", &SmoothFollowCSharp::height);
  t.field("heightDamping", &SmoothFollowCSharp::heightDamping);
  t.field("rotationDamping", &SmoothFollowCSharp::rotationDamping);
}

namespace {
// Moves an angle toward another along the shorter way around the circle.
float lerpAngle(float from, float to, float t) {
  // From 350 to 10 the difference is -340, which becomes +20, so half way gives 360 and not 180.
  // The result may pass 360, which is harmless for a rotation.
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  return from + delta * std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

void SmoothFollowCSharp::onLateUpdate() {
  if (!target) return;
  Transform& tt = target->transform();
  float wantedYaw = tt.eulerAngles().y;
  float wantedHeight = tt.position().y + height;
  float yaw = lerpAngle(transform().eulerAngles().y, wantedYaw, rotationDamping * Time::deltaTime());
  float y = transform().position().y;
  // The cap of 1 stops a long frame from overshooting: at damping 2, a frame of 0.1 s closes a
  // fifth of the gap.
  y += (wantedHeight - y) * std::min(1.0f, heightDamping * Time::deltaTime());
  glm::vec3 position = tt.position() - eulerToQuat({0.0f, yaw, 0.0f}) * glm::vec3(0, 0, 1) * distance;
  // The offset carries the target's own height, so the eased height has to replace it here.
  position.y = y;
  transform().setPosition(position);
  // Aiming comes last because it depends on the position just set.
  transform().lookAt(tt.position());
}

}  // namespace ys
