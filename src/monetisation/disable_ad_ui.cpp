/*
 * Each onEnable starts a new timed routine, whose last step switches its own object off.
 */
#include "monetisation/disable_ad_ui.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(DisableAdUi, t) {}

void DisableAdUi::onEnable() { startRoutine("disableui", disableui()); }

Routine DisableAdUi::disableui() {
  co_await waitSeconds(0.95f);
  gameObject().setActive(false);
}

}  // namespace ys
