/*
 * Sets an Input control while the widget is held and zeroes it on release; scripted holds go
 * through pointerDown() and pointerUp() too.
 */
#include "platform/ui/hold_button.h"

namespace ys {

YS_COMPONENT(HoldButton, t) {
  detail::selectableFields(t);
  t.field("control", &HoldButton::control);
  t.field("value", &HoldButton::value);
  t.field("onPress", &HoldButton::onPress);
  t.field("onRelease", &HoldButton::onRelease);
  t.op("letGo", &HoldButton::letGo);
}

bool HoldButton::hold() {
  if (held() || !isInteractable()) return false;
  pointerDown(PointerInfo{kScriptedPointer, {}});
  return true;
}

void HoldButton::letGo() {
  if (auto id = heldBy()) pointerUp(PointerInfo{*id, {}}, true);
}

void HoldButton::pressed(const PointerInfo&) {
  if (!control.empty()) Input::setControl(control, value);
  detail::fireAll(onPress);
}

void HoldButton::released(const PointerInfo&, bool, bool) {
  if (!control.empty()) Input::setControl(control, 0.0f);
  // The control is zeroed even during destruction, but no bindings fire from an object being torn
  // down.
  if (!gameObject().isDestroying()) detail::fireAll(onRelease);
}

}  // namespace ys
