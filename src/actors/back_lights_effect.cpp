/*
 * Two methods take turns through delayed calls, each showing its own group and booking the other,
 * so the blinking goes on once onStart has made the first call.
 */
#include "actors/back_lights_effect.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(BackLightsEffect, t) {
  t.field("firstLights", &BackLightsEffect::firstLights);
  t.field("secondLights", &BackLightsEffect::secondLights);
  t.field("frequency", &BackLightsEffect::frequency);
  t.op("showFirstLight", &BackLightsEffect::showFirstLight);
  t.op("showSecondLight", &BackLightsEffect::showSecondLight);
}

void BackLightsEffect::onStart() { showFirstLight(); }

void BackLightsEffect::show(bool first) {
  // Lights are paired by index over the first group, so secondLights needs at least as many
  // entries; with three and four, the fourth second light is never switched.
  for (size_t i = 0; i < firstLights.size(); ++i) {
    firstLights[i]->gameObject().setActive(first);
    deref(i < secondLights.size() ? secondLights[i].get() : nullptr).gameObject().setActive(!first);
  }
}

void BackLightsEffect::showFirstLight() {
  show(true);
  invoke("showSecondLight", frequency);
}

void BackLightsEffect::showSecondLight() {
  show(false);
  invoke("showFirstLight", frequency);
}

}  // namespace ys
