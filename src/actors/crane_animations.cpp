/*
 * Keeps the joints of the active work machine within their ranges. Each frame onUpdate picks the
 * machine by activeCharacter and passes its joints to holdJoint, which turns the joint, reads the
 * angle back through angleAbout, clamps it and writes the whole local pose anew.
 */
#include "actors/crane_animations.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(CraneAnimations, t) {
  t.field("gpm", &CraneAnimations::gpm);
  t.field("cutterMainBody", &CraneAnimations::cutterMainBody);
  t.field("cutterHand", &CraneAnimations::cutterHand);
  t.field("cutterTool", &CraneAnimations::cutterTool);
  t.field("hammerMainBody", &CraneAnimations::hammerMainBody);
  t.field("hammerHand", &CraneAnimations::hammerHand);
  t.field("hammerTool", &CraneAnimations::hammerTool);
  t.field("excavatorMainBody", &CraneAnimations::excavatorMainBody);
  t.field("excavatorHand", &CraneAnimations::excavatorHand);
  t.field("excavatorTool", &CraneAnimations::excavatorTool);
  t.field("excavatorScoop", &CraneAnimations::excavatorScoop);
  t.field("truckBasket", &CraneAnimations::truckBasket);
  t.field("cutterBlade", &CraneAnimations::cutterBlade);
  t.field("drill", &CraneAnimations::drill);
  t.field("scoopSnow", &CraneAnimations::scoopSnow);
  t.field("bodyTurnFactor", &CraneAnimations::bodyTurnFactor);
  t.field("handTurnFactor", &CraneAnimations::handTurnFactor);
  t.field("toolTurnFactor", &CraneAnimations::toolTurnFactor);
  t.field("scoopTurnFactor", &CraneAnimations::scoopTurnFactor);
  t.field("basketTurnFactor", &CraneAnimations::basketTurnFactor);
  t.field("test1", &CraneAnimations::test1);
  t.field("test2", &CraneAnimations::test2);
  t.op("playDrill", &CraneAnimations::playDrill);
  t.op("playCytter", &CraneAnimations::playCytter);
}

namespace {
enum Axis { X = 0, Y = 1, Z = 2 };

// The joint's local Euler angle about its axis, in (-180, 180]. The transform reports pitch in
// [-90, 90] with yaw and roll turned half round past that; such a triple is read back as the
// pitch it stands for, so the arms' ranges up to 160 degrees hold.
float angleAbout(const Transform& t, Axis axis) {
  const glm::vec3 e = t.localEulerAngles();
  float deg = e[axis];
  // A pitch of 120 comes back as 60 with yaw and roll at 180; both cosines are negative, so 180 -
  // 60 gives 120 again.
  if (axis == X && std::cos(glm::radians(e.y)) < 0.0f && std::cos(glm::radians(e.z)) < 0.0f) deg = 180.0f - deg;
  // fmod keeps the sign, leaving a value between -360 and 360, so one correction by a full turn is
  // enough: 270 becomes -90, and -200 becomes 160.
  deg = std::fmod(deg, 360.0f);
  if (deg > 180.0f) deg -= 360.0f;
  if (deg <= -180.0f) deg += 360.0f;
  return deg;
}

void holdJoint(const Ref<SceneObject>& joint, Axis axis, float step, float lo, float hi, float yawOfPose = 0.0f) {
  Transform& t = joint->transform();
  glm::vec3 turn(0.0f);
  turn[axis] = step;
  t.rotate(turn);
  // At 98 with a step of 5 and a limit of 100, the joint stops at 100. Steps must stay small: from
  // 160, a step of 25 would read as -175 and clamp to the lower limit instead. A zero step still
  // clamps, so a joint outside its range is brought inside.
  const float c = std::clamp(angleAbout(t, axis), lo, hi);
  glm::vec3 pose(0.0f, yawOfPose, 0.0f);
  // Set after the yaw, so for a joint turning about Y the clamped angle replaces yawOfPose.
  pose[axis] = c;
  t.setLocalEulerAngles(pose);
}
}  // namespace

void CraneAnimations::onUpdate() {
  // While entryCheck is true, the joints are neither turned nor clamped and keep their pose.
  if (GameConstants::entryCheck) return;
  const float body = bodyTurnFactor * bodyRotationVal, hand = handTurnFactor * handRotationVal;
  const float tool = toolTurnFactor * toolRotationVal, scoop = scoopTurnFactor * scoopRotationVal;
  switch (GameConstants::activeCharacter) {
    case 1:
      holdJoint(cutterMainBody, Z, body, 2, 100);
      holdJoint(cutterHand, X, hand, 50, 120);
      holdJoint(cutterTool, X, tool, 60, 160);
      break;
    case 2:
      holdJoint(hammerMainBody, Z, body, 2, 100);
      holdJoint(hammerHand, Y, hand, 5, 45);
      holdJoint(hammerTool, Y, tool, 2, 45);
      break;
    case 3:
      holdJoint(excavatorMainBody, Z, body, 2, 130);
      holdJoint(excavatorHand, X, hand, 2, 65);
      holdJoint(excavatorTool, X, tool, 2, 60);
      holdJoint(excavatorScoop, X, scoop, 2, 90);
      break;
    case 4:
      // The basket takes its step from bodyRotationVal, as the other machines' main bodies do, but
      // with its own factor. holdJoint rewrites all three angles, so the yaw of -90 must be passed
      // each time or it would become 0.
      holdJoint(truckBasket, Z, basketTurnFactor * bodyRotationVal, 50, 100, -90.0f);
      break;
    default:
      break;
  }
}

// Works whichever machine is active; the drill object itself must carry the Animator.
void CraneAnimations::playDrill(bool val) { deref(drill->getComponent<Animator>()).setBool("isTrue", val); }

void CraneAnimations::playCytter(bool) {}

}  // namespace ys
