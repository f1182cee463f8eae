/*
 * Acts on release, so holding the key down does not fire the bindings again and again.
 */
#include "frontend/back_key.h"

#include "platform/input/input.h"
#include "platform/ui/selectable.h"

namespace ys {

YS_COMPONENT(BackKey, t) { t.field("onBack", &BackKey::onBack); }

void BackKey::onUpdate() {
  if (Input::getKeyUp("Back")) detail::fireAll(onBack);
}

}  // namespace ys
