/*
 * Binds each member of AutopilotStep to a reflection field of the same name; a new member needs
 * its own line here before it can be reached that way.
 */
#include "play/autopilot_step.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(AutopilotStep, t) {
  t.field("action", &AutopilotStep::action);
  t.field("speed", &AutopilotStep::speed);
  t.field("tolerance", &AutopilotStep::tolerance);
  t.field("height", &AutopilotStep::height);
  t.field("seconds", &AutopilotStep::seconds);
  t.field("until", &AutopilotStep::until);
  t.field("stop", &AutopilotStep::stop);
  t.field("control", &AutopilotStep::control);
  t.field("value", &AutopilotStep::value);
  t.field("target", &AutopilotStep::target);
}

}  // namespace ys
