/*
 * Ends the level after a delay when the player enters, with this object's own tag deciding between
 * failure and completion. Both paths freeze the vehicle at once and leave the result to a delayed
 * op. The obstacle path also starts a blink in which `changeMaterial` and `changeMaterial2` keep
 * scheduling each other.
 */
#include "actors/obstacles.h"

#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(Obstacles, t) {
  t.field("gpm", &Obstacles::gpm);
  t.field("materialToRender", &Obstacles::materialToRender);
  t.field("isAnimator", &Obstacles::isAnimator);
  t.op("changeMaterial", &Obstacles::changeMaterial);
  t.op("changeMaterial2", &Obstacles::changeMaterial2);
  t.op("LevelFail", &Obstacles::LevelFail);
  t.op("Complete", &Obstacles::Complete);
}

// Kept so that the blink has the original material to go back to.
void Obstacles::onStart() { objectMaterial = deref(getComponent<MeshRenderer>()).material(); }

void Obstacles::onTriggerEnter(const Contact& other) {
  SceneObject& o = *other.object;
  log::info("{}", o.name());
  if (compareTag("obstacle") && o.compareTag("Player")) {
    log::info("player triggered {}", isAnimator ? "True" : "False");
    deref(other.body.get()).setKinematic(true);
    changeMaterial();
    if (isAnimator) {
      log::info("stop");
      // A playback speed of zero holds the parent's animation in its current pose, so a moving
      // obstacle stops where it was hit.
      deref(getComponentInParent<Animator>()).speed = 0.0f;
    }
    invoke("LevelFail", 3.0f);
  }
  if (compareTag("End") && o.compareTag("Player")) {
    log::info("player triggered");
    deref(other.body.get()).setKinematic(true);
    gpm->mainCanvas->setActive(false);
    invoke("Complete", 3.0f);
  }
}

void Obstacles::changeMaterial() {
  deref(getComponent<MeshRenderer>()).setMaterial(materialToRender);
  // The warning material shows at 0 seconds, the original at 0.5, the warning again at 1.0, and so
  // on; neither op ends the cycle.
  invoke("changeMaterial2", 0.5f);
}

void Obstacles::changeMaterial2() {
  deref(getComponent<MeshRenderer>()).setMaterial(objectMaterial);
  invoke("changeMaterial", 0.5f);
}

void Obstacles::LevelFail() {
  gpm->mainCanvas->setActive(true);
  // The cause is noted first so that it is already recorded when `GameOver` runs.
  GameConstants::noteFailCause(FailCause::HitObstacle);
  gpm->GameOver();
}

void Obstacles::Complete() {
  gpm->mainCanvas->setActive(true);
  gpm->LevelComplete();
}

}  // namespace ys
