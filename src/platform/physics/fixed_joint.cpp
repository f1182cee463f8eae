/*
 * Registers the shared joint fields; a fixed joint adds none.
 */
#include "platform/physics/fixed_joint.h"

#include "platform/physics/rigidbody.h"

namespace ys {

YS_COMPONENT(FixedJoint, t) { describeJoint(t); }

}  // namespace ys
