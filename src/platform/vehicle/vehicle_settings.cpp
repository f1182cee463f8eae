/*
 * Makes the control settings reachable by name through reflection, with the setter as an op
 * besides the fields.
 */
#include "platform/vehicle/vehicle_settings.h"

namespace ys {

YS_COMPONENT(VehicleSettings, t) {
  t.field("steeringWheel", &VehicleSettings::steeringWheel);
  t.field("horizontalAxis", &VehicleSettings::horizontalAxis);
  t.field("verticalAxis", &VehicleSettings::verticalAxis);
  t.op("setSteeringWheel", &VehicleSettings::setSteeringWheel);
}

}  // namespace ys
