#pragma once
// Input as the game sees it, whatever drives it: the window's keyboard, mouse and touch, the
// on-screen controls, or the headless runner's script. Main thread only.
//
// Keys are named: "Back" (Escape on a desktop, the Back button on a phone), "Space", "Return",
// letters "A".."Z", digits "0".."9", "Up", "Down", "Left", "Right", "LeftShift", ...
// Controls are named values the on-screen widgets and the script's `hold` set: "gas", "brake",
// "steer" (-1..1), "steerLeft", "steerRight", "steeringWheel", "tilt", "handbrake", "boost",
// "lift", and joystick axes by their configured names ("Horizontal", "Vertical").
// Mouse axes: "Mouse X", "Mouse Y", "Mouse ScrollWheel" (this frame's motion; "Mouse Y" is
// positive upwards, scrolling away from the player is positive).
//
// Frames. Devices and the script deliver events at any time; they take effect together at the
// start of the next frame's input phase, in the order they arrived, when beginFrame() runs.
// beginFrame() is called in exactly one place: InputSystem (platform/input/input_system.h),
// which runs it once per engine frame. Every function here that delivers input makes sure the
// current engine has its InputSystem, so the app need not create it; the UI's UiSystem also
// asks for it first thing in its input phase. A key, button or touch that goes down and up
// between two frames still counts as down and up (and a click) in the frame that follows.
//
// Pointer positions are pixels from the top-left corner of the screen. The mouse is the
// pointer with id kMousePointer; fingers have the ids the device gives them (0, 1, ...).
// The device layer feeds a finger either as a touch or as the mouse, never as both.
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ys::Input {

// This frame's key state; a press lasts from the frame it arrives until the next frame.
bool getKey(std::string_view key);
bool getKeyDown(std::string_view key);
bool getKeyUp(std::string_view key);
// What a device or the script delivers. A press of a key already held (key repeat) is ignored.
void pressKey(std::string_view key);
void releaseKey(std::string_view key);

float control(std::string_view name);  // 0 when never set
// Takes effect at once (the on-screen widgets set controls during the input phase).
void setControl(std::string_view name, float value);

float getAxis(std::string_view name);  // "Mouse X", "Mouse Y", "Mouse ScrollWheel", or a control
void addAxisDelta(std::string_view name, float delta);

// Mouse buttons: 0 primary, 1 secondary, 2 middle. Fingers are touches, not the mouse; the UI
// treats the primary button and fingers alike.
bool mouseButton(int button);      // held this frame
bool mouseButtonDown(int button);  // went down this frame
bool mouseButtonUp(int button);    // went up this frame
void setMouseButton(int button, bool down);
glm::vec2 pointer();  // the mouse position after this frame's events
void setPointer(glm::vec2 p);

// Fingers on a touch screen.
void touchDown(int id, glm::vec2 position);
void touchMove(int id, glm::vec2 position);
void touchUp(int id, glm::vec2 position);

struct Touch {
  int id = 0;
  glm::vec2 position{0.0f};
  bool began = false;  // touched down this frame
  bool ended = false;  // lifted this frame (still listed for this one frame)
};
// The fingers of this frame, in the order they first touched.
const std::vector<Touch>& touches();

constexpr int kMousePointer = -1;
enum class PointerPhase { Down, Move, Up };
// One step of a pointer: the primary mouse button going down or up, the mouse moving, or a
// finger touching, moving or lifting.
struct PointerEvent {
  int id = kMousePointer;
  PointerPhase phase = PointerPhase::Move;
  glm::vec2 position{0.0f};
};
// This frame's pointer events in arrival order (the UI dispatches them one by one).
const std::vector<PointerEvent>& pointerEvents();

// Makes the events delivered since the last call this frame's state: presses of the previous
// frame stop counting as "down", axis deltas and pointer events are replaced. Only
// InputSystem calls it (tests without an engine may call it directly).
void beginFrame();
// Forgets every key, button, touch, control and pending event. A new engine starts clean.
void reset();

}  // namespace ys::Input
