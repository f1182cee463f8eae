/*
 * Finds the forearm bone once at start, then in each late update aims it afresh and turns it by
 * the offset.
 */
#include "actors/aim_script.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(AimScript, t) {
  t.field("Target", &AimScript::Target);
  t.field("Offset", &AimScript::Offset);
}

void AimScript::onStart() {
  anim = getComponentInChildren<Animator>();
  chest = anim->getBone(HumanBone::RightLowerArm);
}

void AimScript::onLateUpdate() {
  Transform& c = chest->transform();
  c.lookAt(Target->transform().position());
  const glm::vec3 r = glm::radians(Offset);
  // Factors apply right to left: roll about z first, then pitch about x, then yaw about y.
  const glm::quat offset = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  c.setRotation(c.rotation() * offset);
}

}  // namespace ys
