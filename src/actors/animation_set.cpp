/*
 * Two methods book each other by delayed call, so the flag alternates without a per-frame update:
 * with time at 4 it turns true at 4 s, false at 8 s and true at 12 s.
 */
#include "actors/animation_set.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(AnimationSet, t) {
  t.field("animator", &AnimationSet::animator);
  t.field("time", &AnimationSet::time);
  t.op("goBack", &AnimationSet::goBack);
  t.op("goBackAgain", &AnimationSet::goBackAgain);
}

void AnimationSet::onStart() { invoke("goBack", time); }

void AnimationSet::goBack() {
  animator->setBool("goBack", true);
  invoke("goBackAgain", time);
}

void AnimationSet::goBackAgain() {
  animator->setBool("goBack", false);
  invoke("goBack", time);
}

void AnimationSet::onTriggerEnter(const Contact& other) {
  log::info("{}", other.object->name());
  // This object must be the pole and the other the player.
  if (compareTag("pole") && other.object->compareTag("Player")) animator->setBool("goUp", true);
}

}  // namespace ys
