/*
 * Turns a release over the widget, or a direct press() call, into firing the onClick bindings.
 */
#include "platform/ui/button.h"

namespace ys {

YS_COMPONENT(Button, t) {
  detail::selectableFields(t);
  t.field("onClick", &Button::onClick);
}

bool Button::press() {
  if (!isInteractable()) return false;
  detail::fireAll(onClick);
  return true;
}

void Button::released(const PointerInfo&, bool over, bool cancelled) {
  if (over && !cancelled) press();
}

}  // namespace ys
