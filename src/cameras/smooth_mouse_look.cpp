/*
 * Builds the local rotation anew each frame from the orientation saved at start and the stored
 * angles, so rounding does not pile up and turns made elsewhere are overwritten. The axes setting
 * picks whether yaw, pitch or both are applied.
 */
#include "cameras/smooth_mouse_look.h"

#include "cameras/camera_math.h"
#include "cameras/orbit_cam.h"
#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(SmoothMouseLook, t) {
  t.field("axes", &SmoothMouseLook::axes);
  t.field("sensitivityX", &SmoothMouseLook::sensitivityX);
  t.field("sensitivityY", &SmoothMouseLook::sensitivityY);
  t.field("minimumX", &SmoothMouseLook::minimumX);
  t.field("maximumX", &SmoothMouseLook::maximumX);
  t.field("minimumY", &SmoothMouseLook::minimumY);
  t.field("maximumY", &SmoothMouseLook::maximumY);
  t.field("rotationX", &SmoothMouseLook::rotationX);
  t.field("rotationY", &SmoothMouseLook::rotationY);
}

// Shares the orbit camera's rule, so a change there alters the limits here too.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) { return OrbitCam::ClampAngle(angle, min, max); }

void SmoothMouseLook::onStart() {
  freezeRigidbodyRotation(gameObject());
  // This has to be saved before the first update, which already replaces the local rotation.
  originalRotation = transform().localRotation();
}

void SmoothMouseLook::onUpdate() {
  auto about = [](float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); };
  switch (axes) {
    case MouseXAndY:
      rotationX = ClampAngle(rotationX, minimumX, maximumX);
      // The limited angle is stored back, so a writer that adds to it continues from the limit: 70
      // becomes 60, and a change of -5 then gives 55.
      rotationY = ClampAngle(rotationY, minimumY, maximumY);
      // Yaw comes before pitch in the product, so the pitch turns about the already yawed sideways
      // axis and adds no roll.
      transform().setLocalRotation(originalRotation * about(rotationX, {0, 1, 0}) * about(rotationY, {-1, 0, 0}));
      break;
    case MouseX:
      rotationX = ClampAngle(rotationX, minimumX, maximumX);
      transform().setLocalRotation(originalRotation * about(rotationX, {0, 1, 0}));
      break;
    case MouseY:
      rotationY = ClampAngle(rotationY, minimumY, maximumY);
      // Minus rotationY about +x is the same turn as rotationY about -x above, so both modes pitch
      // the same way.
      transform().setLocalRotation(originalRotation * about(-rotationY, {1, 0, 0}));
      break;
  }
}

}  // namespace ys
