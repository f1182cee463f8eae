/*
 * Chooses the goat's clip from the throttle each frame, and lets button actions suspend that
 * choice. The shared switch is updateCheck: while it is false, onUpdate returns at once, so the
 * action's clip, the body's kinematic state and the run button stay as they were. Ram and howl
 * book restore to switch it on again, while run waits for idle or restore.
 */
#include "actors/animation_loader.h"

#include "platform/anim/clip_animation.h"
#include "platform/core/reflection.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"
#include "play/game_play_manager.h"

namespace ys {

YS_COMPONENT(AnimationLoader, t) {
  t.field("goat", &AnimationLoader::goat);
  t.field("updateCheck", &AnimationLoader::updateCheck);
  t.field("runbutton", &AnimationLoader::runbutton);
  t.field("isAttacking", &AnimationLoader::isAttacking);
  t.field("ishowling", &AnimationLoader::ishowling);
  t.field("gpm", &AnimationLoader::gpm);
  t.op("run", &AnimationLoader::run);
  t.op("attacking", &AnimationLoader::attacking);
  t.op("notAttacking", &AnimationLoader::notAttacking);
  t.op("Howl", &AnimationLoader::Howl);
  t.op("notHowl", &AnimationLoader::notHowl);
  t.op("idle", &AnimationLoader::idle);
  t.op("restore", &AnimationLoader::restore);
  t.op("levelcomplete", &AnimationLoader::levelcomplete);
}

namespace {
ClipAnimation& clipsOf(const Ref<SceneObject>& goat) { return deref(goat->getComponent<ClipAnimation>()); }
}  // namespace

void AnimationLoader::onUpdate() {
  if (!updateCheck) return;
  // Without a VehicleSettings object in the scene, the axis name falls back to "Vertical".
  const VehicleSettings* settings = engine().findObjectOfType<VehicleSettings>();
  const float t = Input::getAxis(settings ? settings->verticalAxis : std::string("Vertical"));
  SceneObject& body = *goat;
  // The two ranges leave an uneven gap around zero: 0.05 idles, while -0.05 already walks
  // backward.
  if (t >= 0.1f && t <= 1.0f) {
    ClipAnimation& clips = clipsOf(goat);
    clips.setSpeed("walk", 1.0f);
    clips.play("walk");
    deref(body.getComponentInParent<Rigidbody>()).setKinematic(false);
    deref(body.getComponentInParent<VehicleController>()).setTopSpeed(30.0f);
    runbutton->setActive(true);
  } else if (t >= -1.0f && t <= -0.01f) {
    ClipAnimation& clips = clipsOf(goat);
    // A negative speed plays the same walk clip in reverse, so the forward branch must set it back
    // to 1.
    clips.setSpeed("walk", -1.0f);
    clips.play("walk");
    deref(body.getComponentInParent<Rigidbody>()).setKinematic(false);
  } else {
    clipsOf(goat).play("idleBreathe");
    deref(body.getComponentInParent<Rigidbody>()).setKinematic(true);
    runbutton->setActive(false);
  }
}

void AnimationLoader::run() {
  updateCheck = false;
  ClipAnimation& clips = clipsOf(goat);
  clips.setSpeed("run", 2.0f);
  clips.play("run");
  // The higher top speed outlasts the run itself; the next forward walk in onUpdate puts it back
  // to 30.
  deref(goat->getComponentInParent<VehicleController>()).setTopSpeed(40.0f);
}

void AnimationLoader::attacking() {
  isAttacking = true;
  updateCheck = false;
  clipsOf(goat).play("ramAttack");
  // restore hands the clip back to the throttle but leaves isAttacking set; notAttacking clears
  // it.
  invoke("restore", 0.75f);
}

void AnimationLoader::notAttacking() { isAttacking = false; }

void AnimationLoader::Howl() {
  ishowling = true;
  updateCheck = false;
  clipsOf(goat).play("howl");
  invoke("restore", 2.75f);
}

void AnimationLoader::notHowl() { ishowling = false; }

void AnimationLoader::idle() {
  clipsOf(goat).play("idleBreathe");
  updateCheck = true;
}

void AnimationLoader::restore() { updateCheck = true; }

void AnimationLoader::levelcomplete() { gpm->LevelComplete(); }

}  // namespace ys
