/*
 * Runs an endless chase over three arrows. Each step lights its own arrow through `light`, which
 * turns the other two off, then schedules the next step by name; the strings given to `invoke`
 * match the ops registered here.
 */
#include "actors/direction_arrow_anim.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(DirectionArrowAnim, t) {
  t.field("Arrows", &DirectionArrowAnim::Arrows);
  t.field("interval", &DirectionArrowAnim::interval);
  t.op("one", &DirectionArrowAnim::one);
  t.op("two", &DirectionArrowAnim::two);
  t.op("three", &DirectionArrowAnim::three);
}

void DirectionArrowAnim::onStart() { one(); }

void DirectionArrowAnim::light(size_t lit) {
  for (size_t i = 0; i < 3; ++i) deref(i < Arrows.size() ? Arrows[i].get() : nullptr).setActive(i == lit);
}

void DirectionArrowAnim::one() {
  light(0);
  invoke("two", interval);
}

void DirectionArrowAnim::two() {
  light(1);
  invoke("three", interval);
}

void DirectionArrowAnim::three() {
  light(2);
  invoke("one", interval);
}

}  // namespace ys
