#pragma once
// The engine system that opens each frame's input: in the input phase it calls
// Input::beginFrame() once per engine frame, whichever asks first (this system's own input()
// or the UI system, which must see the new state before it dispatches pointer events).
//
// It exists in every engine that receives input: every input-delivering function of
// platform/input/input.h creates it on first use, and the UI system creates it. A new
// InputSystem (a new engine) starts from clean input, and input is cleared again when it goes.
#include <cstdint>

#include "platform/core/engine.h"

namespace ys {

class InputSystem : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Input;
  explicit InputSystem(Engine& engine);
  ~InputSystem() override;

  void input() override { beginFrame(); }
  // Runs Input::beginFrame() unless it already ran in this engine frame.
  void beginFrame();

 private:
  Engine& engine_;
  uint64_t lastFrame_ = UINT64_MAX;
};

}  // namespace ys
