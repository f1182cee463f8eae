/*
 * Lets a camera call this at start without first checking whether it carries a Rigidbody.
 */
#include "cameras/camera_math.h"

#include "platform/core/scene_object.h"
#include "platform/physics/rigidbody.h"

namespace ys {

void freezeRigidbodyRotation(SceneObject& object) {
  if (auto* body = object.getComponent<Rigidbody>()) body->setFreezeRotation(true);
}

}  // namespace ys
