#pragma once
// A free camera for keyboard and mouse: arrow keys move it along the world axes, the scroll
// wheel zooms, dragging with the primary button turns it.
#include "platform/core/engine.h"

namespace ys {

class CameraMovement : public Component {
 public:
  float speed = 2.0f;
  float zoomSpeed = 2.0f;
  float minX = -360.0f;
  float maxX = 360.0f;
  float minY = -45.0f;
  float maxY = 45.0f;
  float sensX = 100.0f;
  float sensY = 100.0f;
  float rotationY = 0.0f;
  float rotationX = 0.0f;

  void onUpdate() override;
};

}  // namespace ys
