#include "cameras/camera_math.h"

#include "platform/core/scene_object.h"
#include "platform/physics/rigidbody.h"

namespace ys {

glm::quat eulerDegrees(glm::vec3 d) {
  glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void freezeRigidbodyRotation(SceneObject& object) {
  if (auto* body = object.getComponent<Rigidbody>()) body->setFreezeRotation(true);
}

}  // namespace ys
