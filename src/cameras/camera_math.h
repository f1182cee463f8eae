#pragma once
// Small helpers the gameplay cameras share.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ys {

class SceneObject;

// The rotation of Euler angles in degrees (roll, then pitch, then yaw), as transforms use them.
glm::quat eulerDegrees(glm::vec3 degrees);
// Freezes the rotation of the object's rigid body, when it has one.
void freezeRigidbodyRotation(SceneObject& object);

}  // namespace ys
