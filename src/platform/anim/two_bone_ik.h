#pragma once
// Two-bone analytic inverse kinematics: turns an upper bone and its lower bone (an arm's upper
// arm and forearm) so that the end bone (the hand), a descendant of the lower, reaches `goal`,
// or as near as the chain's length allows, keeping the bend in the plane the arm already bends
// in. `weight` blends from the pose as it stands (0) to the solved pose (1).
#include <glm/glm.hpp>

#include "platform/core/scene_object.h"

namespace ys {

void solveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, glm::vec3 goal, float weight);

}  // namespace ys
