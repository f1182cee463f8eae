#pragma once
// Turns its object by stored yaw and pitch angles relative to the starting orientation, within
// limits. It reads no input itself: whoever writes rotationX and rotationY steers it.
#include "platform/core/engine.h"

namespace ys {

class SmoothMouseLook : public Component {
 public:
  enum RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

  RotationAxes axes = MouseXAndY;
  float sensitivityX = 15.0f;
  float sensitivityY = 15.0f;
  float minimumX = -360.0f;
  float maximumX = 360.0f;
  float minimumY = -60.0f;
  float maximumY = 60.0f;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  glm::quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};

  void onStart() override;
  void onUpdate() override;

  static float ClampAngle(float angle, float min, float max);
};

}  // namespace ys
