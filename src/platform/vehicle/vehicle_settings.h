#pragma once
// The player's control settings, one per scene: the on-screen steering wheel in place of the
// steering buttons, and the names of the joystick axes the on-screen input step reads.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

class VehicleSettings : public Component {
 public:
  bool steeringWheel = false;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";

  void setSteeringWheel(bool on) { steeringWheel = on; }
};

}  // namespace ys
