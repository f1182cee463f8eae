/*
 * Applies the wheel, the arrow keys and the mouse drag one after another each frame. Movement goes
 * straight to the transform, while the turn is kept in rotationX and rotationY and written out as
 * a whole, so it does not depend on reading angles back.
 */
#include "cameras/camera_movement.h"

#include <algorithm>

#include "platform/core/reflection.h"
#include "platform/input/input.h"

namespace ys {

YS_COMPONENT(CameraMovement, t) {
  t.field("speed", &CameraMovement::speed);
  t.field("zoomSpeed", &CameraMovement::zoomSpeed);
  t.field("minX", &CameraMovement::minX);
  t.field("maxX", &CameraMovement::maxX);
  t.field("minY", &CameraMovement::minY);
  t.field("maxY", &CameraMovement::maxY);
  t.field("sensX", &CameraMovement::sensX);
  t.field("sensY", &CameraMovement::sensY);
  t.field("rotationY", &CameraMovement::rotationY);
  t.field("rotationX", &CameraMovement::rotationX);
}

void CameraMovement::onUpdate() {
  float s = Input::getAxis("Mouse ScrollWheel");
  // The wheel moves the camera by equal amounts on y and z: a reading of 0.1 at zoomSpeed 2 gives
  // 0.2 on both.
  transform().translate({0.0f, s * zoomSpeed, s * zoomSpeed}, true);
  float step = speed * Time::deltaTime();
  // The four keys are tested separately, so two neighbouring keys add up to a diagonal and two
  // opposite keys cancel.
  if (Input::getKey("Right")) transform().translate({step, 0, 0}, true);
  if (Input::getKey("Left")) transform().translate({-step, 0, 0}, true);
  if (Input::getKey("Up")) transform().translate({0, 0, step}, true);
  if (Input::getKey("Down")) transform().translate({0, 0, -step}, true);
  if (Input::mouseButton(0)) {
    rotationX += Input::getAxis("Mouse X") * sensX * Time::deltaTime();
    rotationY += Input::getAxis("Mouse Y") * sensY * Time::deltaTime();
    // The limited value is stored back, so dragging beyond a limit leaves no surplus to undo when
    // the drag reverses.
    rotationY = std::clamp(rotationY, minY, maxY);
    transform().setLocalEulerAngles({-rotationY, rotationX, 0.0f});
  }
}

}  // namespace ys
