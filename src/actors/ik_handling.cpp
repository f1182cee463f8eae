/*
 * Looks the animator up once at start, then gives it the weight and the target's current position
 * in every pass, so a moving target is followed.
 */
#include "actors/ik_handling.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(IKHandling, t) {
  t.field("IKWeight", &IKHandling::IKWeight);
  t.field("IKTarget", &IKHandling::IKTarget);
}

void IKHandling::onStart() { anim = getComponent<Animator>(); }

void IKHandling::onHandGoalPass(int) {
  anim->setIKPositionWeight(AvatarIKGoal::RightHand, IKWeight);
  anim->setIKPosition(AvatarIKGoal::RightHand, IKTarget->transform().position());
}

}  // namespace ys
