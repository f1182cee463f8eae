/*
 * Turns contacts between tagged objects into delayed mission steps. onTriggerEnter chooses by this
 * zone's tag and the other object's, then schedules a stage by name; the stage rearranges the
 * level and moves on to nextDestination, or the run ends through GamePlayManager. The guard flags
 * belong to one zone and are not reset here, while the objective flags in GameConstants are shared
 * by the whole chain.
 */
#include "missions/destination_point.h"

#include "cameras/my_look_at.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_camera.h"
#include "play/dialog_script.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

// Every name passed to invoke in this class appears in this list, so renaming an operation means
// changing its invoke strings too.
YS_COMPONENT(DestinationPoint, t) {
  t.field("gpm", &DestinationPoint::gpm);
  t.field("nextDestination", &DestinationPoint::nextDestination);
  t.op("truckActive", &DestinationPoint::truckActive);
  t.op("reactiveLifter", &DestinationPoint::reactiveLifter);
  t.op("endScene", &DestinationPoint::endScene);
  t.op("Complete", &DestinationPoint::Complete);
  t.op("gameFailedScenario", &DestinationPoint::gameFailedScenario);
  t.op("GameOver", &DestinationPoint::GameOver);
  t.op("Fail", &DestinationPoint::Fail);
}

// Both arrow objects must carry a MyLookAt. The visibility of arrow2 is left as it is.
void DestinationPoint::pointArrowsAt(GamePlayManager& m, SceneObject& zone) {
  m.arrow->setActive(true);
  deref(m.arrow->getComponent<MyLookAt>()).target = Ref<SceneObject>(&zone);
  deref(m.arrow2->getComponent<MyLookAt>()).target = Ref<SceneObject>(&zone);
}

void DestinationPoint::onStart() {
  // The sea is no place to lead the player to.
  if (compareTag("sea")) return;
  // The arrows are shared by the zones, so the zone that started last is the one they point at.
  pointArrowsAt(*gpm, gameObject());
}

void DestinationPoint::onTriggerEnter(const Contact& other) {
  const SceneObject& o = *other.object;
  if (compareTag("start") && o.compareTag("box")) {
    gpm->fadeIn(1.5f);
    // The fade repeats on each entry of a load, but the stage is scheduled once for this zone.
    if (!onceCheck) {
      invoke("truckActive", 1.2f);
      onceCheck = true;
    }
  }
  if (compareTag("parking") && o.compareTag("Player")) {
    // Here the guard covers the fade and not the scheduling, the reverse of the start zone.
    if (!parkingCheck) gpm->fadeIn(1.5f);
    // Every entry before the hand-back hides this zone asks for one more hand-back.
    invoke("reactiveLifter", 1.2f);
    parkingCheck = true;
  }
  if (compareTag("end") && o.compareTag("box")) {
    gpm->fadeIn(1.5f);
    // The load and the vehicle share endCheck, so whichever arrives first decides whether this
    // zone runs endScene or goes straight to Complete.
    if (!endCheck) {
      invoke("endScene", 1.2f);
      endCheck = true;
    }
  }
  if (compareTag("end") && o.compareTag("Player")) {
    gpm->fadeIn(1.5f);
    if (!endCheck) {
      invoke("Complete", 1.2f);
      endCheck = true;
    }
  }
  if (compareTag("box") && o.compareTag("forklifter")) nextDestination->setActive(true);
  if (compareTag("packages") && o.compareTag("ground")) {
    // The load drops off the rack: it becomes a solid body that falls, and the fall is left
    // on screen for a moment before the failure.
    deref(getComponent<BoxCollider>()).setTrigger(false);
    // A second touch of the ground finds the body already there and does not add another.
    if (!getComponent<Rigidbody>()) gameObject().addComponent<Rigidbody>();
    invoke("gameFailedScenario", 1.0f);
  }
  if (compareTag("sea") && o.compareTag("Player")) {
    // The cause is noted first so that it is already in place when GameOver runs.
    GameConstants::noteFailCause(FailCause::IntoTheSea);
    gpm->GameOver();
  }
}

void DestinationPoint::onCollision(const Contact& other) {
  // The object is tested for null before its tag is read.
  if (compareTag("packages") && other.object && other.object->compareTag("ground")) invoke("gameFailedScenario", 2.0f);
}

void DestinationPoint::Complete() {
  log::info("DP Complete");
  // Complete can be reached from a contact, from truckActive and from finalStage; the guard lets
  // one zone report completion only once. The canvas is switched on first because finalStage hides
  // it.
  if (completeTimeCheck) return;
  gpm->mainCanvas->setActive(true);
  gpm->LevelComplete();
  completeTimeCheck = true;
}

// Adds 2 s to the caller's own delay: a load that reached the ground as a trigger fails after 1 +
// 2 = 3 s, one reported by onCollision after 2 + 2 = 4 s.
void DestinationPoint::gameFailedScenario() { invoke("GameOver", 2.0f); }

// Scheduled only by a load that fell to the ground.
void DestinationPoint::GameOver() {
  GameConstants::noteFailCause(FailCause::LoadDropped);
  gpm->GameOver();
}

void DestinationPoint::Fail() {
  GameConstants::noteFailCause(FailCause::DeliveryFailed);
  gpm->GameOver();
}

// Swaps control from the forklift to the truck: the forklift, its buttons and its extra cameras go
// off, and the main camera follows the truck. The truck takes the marker's position and rotation,
// so the marker shows where the drive begins.
void DestinationPoint::truckHandOver(GamePlayManager& m, const std::string& text, SceneObject& load,
                                     SceneObject& marker) {
  m.dialogScript->showObjBox(text);
  m.player->setActive(false);
  m.truck->setActive(true);
  load.setActive(false);
  m.changeCameraBtn->setActive(false);
  m.forkLifterSlider->setActive(false);
  m.leftCam2->setActive(false);
  m.topCam2->setActive(false);
  m.mainCam->setActive(true);
  Transform& truck = m.truck->transform();
  truck.setPosition(marker.transform().position());
  truck.setRotation(marker.transform().rotation());
  marker.setActive(false);
  auto& cam = deref(m.mainCam->getComponent<VehicleCamera>());
  cam.setTarget(m.truck.get());
  // Higher and further back than the 2.0 and 2.72 that forkliftHandBack sets for the smaller
  // vehicle.
  cam.setHeight(5.5f);
  cam.setDistance(20.0f);
}

// Returns control to the forklift and puts parkedTruck, a separate object, on show in place of the
// driven truck. It is not a full undo of truckHandOver: the load, the marker, leftCam2 and topCam2
// stay off.
void DestinationPoint::forkliftHandBack(GamePlayManager& m, SceneObject& parkedTruck) {
  m.truck->setActive(false);
  parkedTruck.setActive(true);
  m.player->setActive(true);
  m.changeCameraBtn->setActive(true);
  m.forkLifterSlider->setActive(true);
  // The forklift takes over where the truck was left standing.
  Transform& lifter = m.player->transform();
  // The truck is already inactive here; its transform is still read for the pose it was left in.
  lifter.setPosition(m.truck->transform().position());
  lifter.setRotation(m.truck->transform().rotation());
  auto& cam = deref(m.mainCam->getComponent<VehicleCamera>());
  cam.setTarget(m.player.get());
  cam.setHeight(2.0f);
  cam.setDistance(2.72f);
}

void DestinationPoint::stageAdvance(SceneObject& self, SceneObject& next) {
  self.setActive(false);
  next.setActive(true);
}

void DestinationPoint::advance() {
  // A missing successor stops here with this zone already hidden.
  gameObject().setActive(false);
  nextDestination->setActive(true);
}

// Only makes the arrow visible again. Its target comes from the next zone's onStart.
void DestinationPoint::advanceWithArrow() {
  advance();
  gpm->arrow->setActive(true);
}

// Needs no nextDestination, so it suits the last zone of a chain. The zone is hidden before
// Complete falls due, so the delayed call has to survive deactivation; Complete then brings the
// canvas back.
void DestinationPoint::finalStage() {
  gameObject().setActive(false);
  gpm->mainCanvas->setActive(false);
  invoke("Complete", 1.5f);
}

}  // namespace ys
