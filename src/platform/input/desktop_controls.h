#pragma once
// The desktop's keyboard and a gamepad on the same controls as the on-screen ones:
//
//   Up / W  gas        Down / S  brake (reverses at a stop)   Left / A, Right / D  steer
//   Space   handbrake  LeftShift / RightShift  boost          R / F  lift up / down
//   (C for the camera and Escape as Back are key names the scene's buttons and the game read.)
//   Gamepad (SDL's game-controller names, delivered by the window): right trigger gas, left
//   trigger brake, left stick steer, A handbrake, X boost, right / left shoulder lift up / down,
//   Y camera ("PadY"), B Back.
//
// Applied once a frame in the input phase, right after the frame's input opens. A control is
// written only when what the keys and the pad ask for changes, so a held on-screen pedal and an
// idle keyboard do not fight: the last one to change wins. Joystick mode reads the "Vertical"
// axis, which follows gas minus brake.
#include <string_view>

namespace ys::DesktopControls {

// Reads this frame's keys and pad axes and writes the controls that changed.
void apply();
// Pad axes as the window receives them: "padLeftX", "padLeftY" (-1..1, up positive),
// "padLeftTrigger", "padRightTrigger" (0..1). Values inside a small dead zone count as 0.
void setPadAxis(std::string_view axis, float value);
// Forgets the pad and what was last written (a new engine).
void reset();

}  // namespace ys::DesktopControls
