/*
 * Registers the shared joint fields plus the hinge's axis and limits, which are read when the
 * constraint is made.
 */
#include "platform/physics/hinge_joint.h"

#include "platform/physics/rigidbody.h"

namespace ys {

YS_COMPONENT(HingeJoint, t) {
  describeJoint(t);
  t.field("axis", &HingeJoint::axis);
  t.field("useLimits", &HingeJoint::useLimits);
  t.field("minAngle", &HingeJoint::minAngle);
  t.field("maxAngle", &HingeJoint::maxAngle);
}

}  // namespace ys
