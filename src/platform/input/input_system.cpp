/*
 * Opens input once per engine frame: queued events become the frame's state first, then the
 * desktop controls are derived from those keys.
 */
#include "platform/input/input_system.h"

#include "platform/input/desktop_controls.h"
#include "platform/input/input.h"

namespace ys {

InputSystem::InputSystem(Engine& engine) : engine_(engine) {
  Input::reset();
  DesktopControls::reset();
}

InputSystem::~InputSystem() {
  Input::reset();
  DesktopControls::reset();
}

void InputSystem::beginFrame() {
  // The initial UINT64_MAX differs from frame 0, so the first frame is opened too.
  if (lastFrame_ == engine_.frameCount()) return;
  lastFrame_ = engine_.frameCount();
  Input::beginFrame();
  DesktopControls::apply();
}

}  // namespace ys
