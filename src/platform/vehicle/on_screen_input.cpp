/*
 * Reads the controls once a frame and hands the same five values to the vehicles that pass the
 * checks in the loop. The play mode comes from one process-wide function, shared by all instances.
 * Values go out unclamped: setInput brings them into range.
 */
#include "platform/vehicle/on_screen_input.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"

namespace ys {

namespace {
// Built on first use, so a source may also be set during static initialisation elsewhere.
std::function<int()>& modeSource() {
  static std::function<int()> source;
  return source;
}
}  // namespace

void OnScreenInput::setModeSource(std::function<int()> source) { modeSource() = std::move(source); }

int OnScreenInput::mode() { return modeSource() ? modeSource()() : 1; }

OnScreenInput::OnScreenInput(Engine& engine)
    : engine_(engine), vehicles_(&VehicleController::inputSlot, ListRemoval::Ordered) {}

void OnScreenInput::add(VehicleController& v) { vehicles_.add(v); }

void OnScreenInput::remove(VehicleController& v) { vehicles_.remove(v); }

void OnScreenInput::input() {
  if (vehicles_.empty()) return;
  if (!settings_) settings_ = Ref<VehicleSettings>(engine_.findObjectOfType<VehicleSettings>());
  VehicleSettings* s = settings_.get();
  float gas, brake, steer = Input::control("steer");
  if (mode() == 1) {
    gas = Input::control("gas");
    brake = Input::control("brake");
    steer += Input::control("steerRight") - Input::control("steerLeft") + Input::control("steeringWheel") +
             Input::control("tilt");
  } else {
    float vertical = Input::getAxis(s ? s->verticalAxis : "Vertical");
    gas = vertical;
    // One axis feeds both: at -0.6, gas is -0.6 and brake 0.6, and setInput clamps the gas to 0.
    brake = -vertical;
    steer += Input::getAxis(s ? s->horizontalAxis : "Horizontal");
  }
  bool handbrake = Input::control("handbrake") > 0.5f;
  bool boost = Input::control("boost") > 0.5f;
  for (VehicleController* v : vehicles_)
    if (v->controllable && !v->computerDriven && v->isActiveAndEnabled())
      v->setInput(gas, brake, steer, handbrake, boost);
}

}  // namespace ys
