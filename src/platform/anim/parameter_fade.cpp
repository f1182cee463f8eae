/*
 * Moves a graphic's alpha on each update as two animator booleans direct, and leaves it alone when
 * neither is set.
 */
#include "platform/anim/parameter_fade.h"

#include <algorithm>

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(ParameterFade, t) {
  t.field("animator", &ParameterFade::animator);
  t.field("graphic", &ParameterFade::graphic);
  t.field("inParameter", &ParameterFade::inParameter);
  t.field("outParameter", &ParameterFade::outParameter);
  t.field("seconds", &ParameterFade::seconds);
  t.field("raycastWhileVisible", &ParameterFade::raycastWhileVisible);
}

void ParameterFade::onUpdate() {
  Animator& a = *animator;
  Graphic& g = *graphic;
  // A 0.02 s frame at speed 1 with 0.5 seconds steps by 0.04; zero seconds completes the fade at
  // once.
  float step = seconds > 0 ? Time::deltaTime() * a.speed / seconds : 1.0f;
  // If both are true, the rise wins.
  if (a.getBool(inParameter))
    g.color.a = std::min(1.0f, g.color.a + step);
  else if (a.getBool(outParameter))
    g.color.a = std::max(0.0f, g.color.a - step);
  g.raycastTarget = raycastWhileVisible && g.color.a > 0.0f;
}

}  // namespace ys
