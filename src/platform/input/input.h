#pragma once
// Input as the game sees it, whatever drives it: the window's keyboard, mouse and touch, the
// on-screen controls, or the headless runner's script. Main thread only.
//
// Keys are named: "Back" (Escape on a desktop, the Back button on a phone), "Space", "Return",
// letters "A".."Z", digits "0".."9", "Up", "Down", "Left", "Right", "LeftShift", ...
// Controls are named values the on-screen widgets and the script's `hold` set: "gas", "brake",
// "steer" (-1..1), "steerLeft", "steerRight", "steeringWheel", "tilt", "handbrake", "boost",
// "lift", and joystick axes by their configured names ("Horizontal", "Vertical").
// Mouse axes: "Mouse X", "Mouse Y", "Mouse ScrollWheel" (this frame's motion).
#include <glm/glm.hpp>

#include <map>
#include <string>
#include <string_view>

namespace ys::Input {

// This frame's key state; a press lasts from the frame it arrives until the next frame.
bool getKey(std::string_view key);
bool getKeyDown(std::string_view key);
bool getKeyUp(std::string_view key);
void pressKey(std::string_view key);    // what a device or the script delivers
void releaseKey(std::string_view key);

float control(std::string_view name);  // 0 when never set
void setControl(std::string_view name, float value);

float getAxis(std::string_view name);  // "Mouse X", "Mouse Y", "Mouse ScrollWheel", or a control
void addAxisDelta(std::string_view name, float delta);

bool mouseButton(int button);  // 0: primary (a finger stands in for it)
void setMouseButton(int button, bool down);
glm::vec2 pointer();           // pixels from the top-left of the screen
void setPointer(glm::vec2 p);

// Called by the engine's input system at the start of each frame's input phase: presses of the
// previous frame stop counting as "down", axis deltas are cleared.
void beginFrame();
void reset();

}  // namespace ys::Input
