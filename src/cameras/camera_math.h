#pragma once
// Small helpers the gameplay cameras share.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ys {

class SceneObject;

// Freezes the rotation of the object's rigid body, when it has one.
void freezeRigidbodyRotation(SceneObject& object);

}  // namespace ys
