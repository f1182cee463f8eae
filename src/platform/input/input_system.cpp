#include "platform/input/input_system.h"

#include "platform/input/input.h"

namespace ys {

InputSystem::InputSystem(Engine& engine) : engine_(engine) { Input::reset(); }

InputSystem::~InputSystem() { Input::reset(); }

void InputSystem::beginFrame() {
  if (lastFrame_ == engine_.frameCount()) return;
  lastFrame_ = engine_.frameCount();
  Input::beginFrame();
}

}  // namespace ys
