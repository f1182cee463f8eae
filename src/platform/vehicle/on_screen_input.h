#pragma once
// The on-screen input step: each frame (in the input phase) it passes the on-screen controls to
// every controllable vehicle that the computer does not drive. In mode 1 gas and brake come
// from the pedals ("gas", "brake") and steering is steerRight - steerLeft + steeringWheel +
// tilt; in any other mode gas is the joystick's vertical axis, brake the same negated, and
// steering its horizontal axis, by the axis names of the scene's VehicleSettings. Handbrake and
// boost come from their buttons in both modes; a "steer" control (the script's) adds to the
// steering in both.
#include <functional>
#include <vector>

#include "platform/core/component_list.h"
#include "platform/core/engine.h"

namespace ys {

class VehicleController;
class VehicleSettings;

class OnScreenInput : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::OnScreenInput;
  explicit OnScreenInput(Engine& engine);
  void input() override;

  // Where the play mode is read from (the game's activeMode); mode 1 when never set.
  static void setModeSource(std::function<int()> source);
  static int mode();

  void add(VehicleController& v);
  void remove(VehicleController& v);

 private:
  Engine& engine_;
  ComponentList<VehicleController> vehicles_;
  Ref<VehicleSettings> settings_;
};

}  // namespace ys
