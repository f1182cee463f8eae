#pragma once
#include "platform/physics/joint.h"

namespace ys {

// Holds the two bodies in the pose they had when the joint was made.
class FixedJoint : public Joint {};

}  // namespace ys
