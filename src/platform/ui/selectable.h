#pragma once
// What the widgets the pointer drives (button, slider, hold button, joystick) have in common:
// the interactable flag and the press, drag and release the UI system delivers. A widget is
// held by one pointer at a time; a hidden, disabled or non-interactable widget takes no press,
// but still stops the pointer from reaching what lies under it.
//
// A widget that is hidden or disabled while held is released at once (its release events fire,
// its controls go back to 0), except when it is being destroyed: then only controls are reset.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/input/input.h"

namespace ys {

// The pointer id of holds made by scripts and tests rather than a device.
constexpr int kScriptedPointer = -2;
// The pointer id of the script's taps (UiSystem::tap).
constexpr int kScriptedTap = -3;

struct PointerInfo {
  int pointerId = Input::kMousePointer;
  glm::vec2 position{0.0f};  // screen pixels, top-left origin, y down
};

class Selectable : public Component {
 public:
  bool interactable = true;

  // Interactable, enabled and on an object that is shown.
  bool isInteractable() const { return interactable && isActiveAndEnabled(); }
  // A pointer holds the widget down now (the renderer may draw it pressed).
  bool held() const { return heldBy_.has_value(); }
  std::optional<int> heldBy() const { return heldBy_; }

  // Called by the UI system. pointerDown does nothing unless the widget is interactable and
  // not already held; pointerDrag and pointerUp only for the pointer holding it. `over` tells
  // whether the pointer is released over this widget.
  void pointerDown(const PointerInfo& p);
  void pointerDrag(const PointerInfo& p);
  void pointerUp(const PointerInfo& p, bool over);

  // A widget type that needs onDisable itself calls this one first.
  void onDisable() override;

 protected:
  virtual void pressed(const PointerInfo&) {}
  virtual void dragged(const PointerInfo&) {}
  // `over`: released over the widget; `cancelled`: released because the widget went away.
  virtual void released(const PointerInfo&, bool /*over*/, bool /*cancelled*/) {}

 private:
  std::optional<int> heldBy_;
  PointerInfo last_;
};

namespace detail {
// Fires each binding in order; a copy is walked, so a handler may change the list.
void fireAll(const std::vector<OpBinding>& bindings);
void fireAll(const std::vector<OpBinding>& bindings, const OpArg& value);

template <class T>
void selectableFields(TypeBuilder<T>& t) {
  t.field("interactable", static_cast<bool T::*>(&Selectable::interactable));
}
}  // namespace detail

}  // namespace ys
