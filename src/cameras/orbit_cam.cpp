/*
 * Keeps yaw and pitch as its own state, taken from the transform at start, and rebuilds the
 * camera's rotation and position from them in each late update. The velocities are added to the
 * angles first and damped last, so a velocity written before the update acts in full once.
 */
#include "cameras/orbit_cam.h"

#include <algorithm>

#include "cameras/camera_math.h"
#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(OrbitCam, t) {
  t.field("target", &OrbitCam::target);
  t.field("distance", &OrbitCam::distance);
  t.field("xSpeed", &OrbitCam::xSpeed);
  t.field("ySpeed", &OrbitCam::ySpeed);
  t.field("yMinLimit", &OrbitCam::yMinLimit);
  t.field("yMaxLimit", &OrbitCam::yMaxLimit);
  t.field("distanceMin", &OrbitCam::distanceMin);
  t.field("distanceMax", &OrbitCam::distanceMax);
  t.field("smoothTime", &OrbitCam::smoothTime);
  t.field("rotationYAxis", &OrbitCam::rotationYAxis);
  t.field("rotationXAxis", &OrbitCam::rotationXAxis);
  t.field("velocityX", &OrbitCam::velocityX);
  t.field("velocityY", &OrbitCam::velocityY);
}

float OrbitCam::ClampAngle(float angle, float min, float max) {
  // One wrap each way at most, then the clamp.
  if (angle < -360.0f) angle += 360.0f;
  // For example 370 becomes 10, while 800 becomes 440 and is then cut to max.
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

void OrbitCam::onStart() {
  glm::vec3 e = transform().eulerAngles();
  // The names give the axis turned about: rotationYAxis is the yaw and rotationXAxis the pitch.
  rotationYAxis = e.y;
  rotationXAxis = e.x;
  freezeRigidbodyRotation(gameObject());
}

void OrbitCam::onLateUpdate() {
  if (!target) return;
  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
  glm::quat rotation = eulerToQuat({rotationXAxis, rotationYAxis, 0.0f});
  // The offset lies straight back along the camera's own z axis, so turning it by the same
  // rotation keeps the target on that axis at any angle.
  glm::vec3 position = target->transform().position() + rotation * glm::vec3(0.0f, 0.0f, -distance);
  transform().setRotation(rotation);
  transform().setPosition(position);
  // The cap of 1 keeps a long frame from reversing the velocities: at smoothTime 2, a frame of
  // 0.016 s removes 3.2 percent, and one of 0.5 s or more stops the turn.
  float fade = std::min(1.0f, Time::deltaTime() * smoothTime);
  velocityX -= velocityX * fade;
  velocityY -= velocityY * fade;
}

}  // namespace ys
