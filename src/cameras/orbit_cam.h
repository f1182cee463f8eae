#pragma once
// Holds the camera at a fixed distance from its target at a pitch and yaw, turning by angular
// velocities that die away.
#include "platform/core/engine.h"

namespace ys {

class OrbitCam : public Component {
 public:
  Ref<SceneObject> target;
  float distance = 5.0f;
  float xSpeed = 120.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  float distanceMin = 0.5f;
  float distanceMax = 15.0f;
  float smoothTime = 2.0f;
  float rotationYAxis = 0.0f;
  float rotationXAxis = 0.0f;
  float velocityX = 0.0f;
  float velocityY = 0.0f;

  void onStart() override;
  void onLateUpdate() override;

  static float ClampAngle(float angle, float min, float max);
};

}  // namespace ys
