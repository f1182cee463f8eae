/*
 * Registers the bar object and two numbers as fields, and adds no behaviour.
 */
#include "frontend/radial_loading_bar.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(RadialLoadingBar, t) {
  t.field("loadingBar", &RadialLoadingBar::loadingBar);
  t.field("currentAmount", &RadialLoadingBar::currentAmount);
  t.field("speed", &RadialLoadingBar::speed);
}

}  // namespace ys
