/*
 * Turns key and pad state into named control values through Input. setPadAxis stores axis values
 * as they arrive and they stay until replaced; apply combines them with the keys of the current
 * frame and passes each result through write, which forwards only changes. The keys must therefore
 * be up to date in Input before apply runs.
 */
#include "platform/input/desktop_controls.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/input/input.h"

namespace ys::DesktopControls {

namespace {

struct State {
  std::map<std::string, float, std::less<>> pad;
  std::map<std::string, float, std::less<>> written;
};
State& state() {
  static State s;
  return s;
}

float pad(std::string_view axis) {
  auto it = state().pad.find(axis);
  return it == state().pad.end() ? 0.0f : it->second;
}

bool anyKey(std::initializer_list<std::string_view> keys) {
  return std::any_of(keys.begin(), keys.end(), [](std::string_view k) { return Input::getKey(k); });
}

// Compares with the value last written from here, not with the control's present value, which
// another source may have set since. A control never written counts as 0.
void write(std::string_view control, float value) {
  auto it = state().written.find(control);
  float before = it == state().written.end() ? 0.0f : it->second;
  if (value == before) return;
  state().written[std::string(control)] = value;
  Input::setControl(control, value);
}

}  // namespace

void apply() {
  float gas = std::max(anyKey({"Up", "W"}) ? 1.0f : 0.0f, pad("padRightTrigger"));
  float brake = std::max(anyKey({"Down", "S"}) ? 1.0f : 0.0f, pad("padLeftTrigger"));
  // Opposite keys cancel out. A key plus the stick can reach 2, so the sum is clamped when
  // written.
  float steer = (anyKey({"Right", "D"}) ? 1.0f : 0.0f) - (anyKey({"Left", "A"}) ? 1.0f : 0.0f) + pad("padLeftX");
  write("gas", gas);
  write("brake", brake);
  write("Vertical", std::clamp(gas - brake, -1.0f, 1.0f));
  write("steer", std::clamp(steer, -1.0f, 1.0f));
  write("handbrake", anyKey({"Space", "PadA"}) ? 1.0f : 0.0f);
  write("boost", anyKey({"LeftShift", "RightShift", "PadX"}) ? 1.0f : 0.0f);
  write("lift", (anyKey({"R", "PadRightShoulder"}) ? 1.0f : 0.0f) - (anyKey({"F", "PadLeftShoulder"}) ? 1.0f : 0.0f));
}

void setPadAxis(std::string_view axis, float value) {
  if (std::abs(value) < 0.12f) value = 0.0f;
  state().pad[std::string(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void reset() { state() = {}; }

}  // namespace ys::DesktopControls
