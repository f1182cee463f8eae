/*
 * Sets up the scene for GameConstants::activeLevel as the component starts. onCreate may first
 * replace that number with a test level, then onStart calls loadLevel, which picks the forklift or
 * the truck setup and passes it a zero-based index. Both setups show the level's root, switch
 * objects through the GamePlayManager's references and copy the start marker's pose to the
 * vehicle. They switch on what they need but do not undo each other, so they count on a freshly
 * loaded scene.
 */
#include "play/level_manager.h"

#include "platform/core/reflection.h"
#include "platform/vehicle/vehicle_camera.h"
#include "play/dialog_script.h"
#include "play/game_play_manager.h"
#include "play/my_screen_fader.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(LevelManager, t) {
  t.field("level", &LevelManager::level);
  t.field("testMode", &LevelManager::testMode);
  t.field("gpm", &LevelManager::gpm);
  // levels and startingPoints are parallel lists in level order: entry 0 of both belongs to level
  // 1, entry 7 to level 8. A list that is too short makes at() throw when that level starts.
  t.field("levels", &LevelManager::levels);
  t.field("startingPoints", &LevelManager::startingPoints);
  // From here to pack9Level8 the objects are only registered. loadLevel uses none of them, so
  // their wiring has no effect on how a level starts.
  t.field("truck1Level1", &LevelManager::truck1Level1);
  t.field("truck2Level1", &LevelManager::truck2Level1);
  t.field("pack1Level1", &LevelManager::pack1Level1);
  t.field("pack2Level1", &LevelManager::pack2Level1);
  t.field("pack3Level1", &LevelManager::pack3Level1);
  t.field("pack4Level1", &LevelManager::pack4Level1);
  t.field("pack5Level1", &LevelManager::pack5Level1);
  t.field("pack6Level1", &LevelManager::pack6Level1);
  t.field("truck1Level2", &LevelManager::truck1Level2);
  t.field("truck2Level2", &LevelManager::truck2Level2);
  t.field("pack1Level2", &LevelManager::pack1Level2);
  t.field("pack2Level2", &LevelManager::pack2Level2);
  t.field("pack3Level2", &LevelManager::pack3Level2);
  t.field("pack4Level2", &LevelManager::pack4Level2);
  t.field("pack5Level2", &LevelManager::pack5Level2);
  t.field("pack6Level2", &LevelManager::pack6Level2);
  t.field("pack1Level3", &LevelManager::pack1Level3);
  t.field("truck1Level4", &LevelManager::truck1Level4);
  t.field("truck2Level4", &LevelManager::truck2Level4);
  t.field("pack1Level4", &LevelManager::pack1Level4);
  t.field("pack2Level4", &LevelManager::pack2Level4);
  t.field("pack3Level4", &LevelManager::pack3Level4);
  t.field("pack4Level4", &LevelManager::pack4Level4);
  t.field("pack5Level4", &LevelManager::pack5Level4);
  t.field("pack6Level4", &LevelManager::pack6Level4);
  t.field("pack7Level4", &LevelManager::pack7Level4);
  t.field("pack1Level5", &LevelManager::pack1Level5);
  t.field("pack2Level5", &LevelManager::pack2Level5);
  t.field("pack1Level6", &LevelManager::pack1Level6);
  t.field("pack2Level6", &LevelManager::pack2Level6);
  t.field("pack3Level6", &LevelManager::pack3Level6);
  t.field("truck1Level7", &LevelManager::truck1Level7);
  t.field("truck2Level7", &LevelManager::truck2Level7);
  t.field("pack1Level7", &LevelManager::pack1Level7);
  t.field("pack2Level7", &LevelManager::pack2Level7);
  t.field("pack3Level7", &LevelManager::pack3Level7);
  t.field("pack4Level7", &LevelManager::pack4Level7);
  t.field("pack5Level7", &LevelManager::pack5Level7);
  t.field("pack6Level7", &LevelManager::pack6Level7);
  t.field("pack7Level7", &LevelManager::pack7Level7);
  t.field("truck1Level8", &LevelManager::truck1Level8);
  t.field("truck2Level8", &LevelManager::truck2Level8);
  t.field("pack1Level8", &LevelManager::pack1Level8);
  t.field("pack2Level8", &LevelManager::pack2Level8);
  t.field("pack3Level8", &LevelManager::pack3Level8);
  t.field("pack4Level8", &LevelManager::pack4Level8);
  t.field("pack5Level8", &LevelManager::pack5Level8);
  t.field("pack6Level8", &LevelManager::pack6Level8);
  t.field("pack7Level8", &LevelManager::pack7Level8);
  t.field("pack8Level8", &LevelManager::pack8Level8);
  t.field("pack9Level8", &LevelManager::pack9Level8);
  t.op("loadLevel", &LevelManager::loadLevel);
  t.op("startFade", &LevelManager::startFade);
}

// With testMode on, each load of the scene returns to `level`, even after nextLevel has moved
// activeLevel on.
void LevelManager::onCreate() {
  // Runs before every start hook, so the manager, the countdown and the objective box all see
  // the forced level.
  if (testMode) GameConstants::activeLevel = level;
}

void LevelManager::onStart() { loadLevel(); }

void LevelManager::loadLevel() {
  const int l = GameConstants::activeLevel;
  // A number outside 1 to 8 leaves the scene as it was saved. The check also protects the index
  // below, where level 0 would wrap round to a huge size_t.
  if (l < 1 || l > 8) return;
  const size_t i = static_cast<size_t>(l - 1);
  // Levels 2 and 4 are driven with the truck, the other six with the forklift. Level 4, for
  // example, becomes index 3 and goes to truckStart.
  if (l == 2 || l == 4)
    truckStart(i);
  else
    forkliftStart(i);
}

// The level root shows first, so an unwired manager still leaves the level on screen.
void LevelManager::forkliftStart(size_t i) {
  levels.at(i)->setActive(true);
  GamePlayManager& m = *gpm;
  m.player->setActive(true);
  // The controls are hidden because the objective box comes up on the next line. In a forklift
  // level the box therefore has to bring the canvas back when it closes.
  m.mainCanvas->setActive(false);
  m.dialogScript->gameObject().setActive(true);
  m.mainCam->setActive(true);
  Transform& marker = startingPoints.at(i)->transform();
  // Only position and rotation are taken from the marker; the vehicle keeps its own scale.
  m.player->transform().setPosition(marker.position());
  m.player->transform().setRotation(marker.rotation());
}

// Puts the truck in the forklift's place. Unlike forkliftStart it touches neither the main canvas
// nor the objective box, which stay as the scene has them.
void LevelManager::truckStart(size_t i) {
  levels.at(i)->setActive(true);
  GamePlayManager& m = *gpm;
  m.player->setActive(false);
  m.truck->setActive(true);
  // The camera button would lead to leftCam2 and topCam2, which are switched off below, so the
  // truck is left with the main camera alone. The fork slider goes because the forklift is not in
  // play.
  m.changeCameraBtn->setActive(false);
  m.forkLifterSlider->setActive(false);
  m.leftCam2->setActive(false);
  m.topCam2->setActive(false);
  m.mainCam->setActive(true);
  auto& cam = deref(m.mainCam->getComponent<VehicleCamera>());
  // The main camera serves both vehicles, so it has to be pointed at the truck here. Height and
  // distance are set for the truck only; forklift levels keep the values the camera already has.
  cam.setTarget(m.truck.get());
  cam.setHeight(5.5f);
  cam.setDistance(20.0f);
  Transform& marker = startingPoints.at(i)->transform();
  m.truck->transform().setPosition(marker.position());
  m.truck->transform().setRotation(marker.rotation());
}

void LevelManager::startFade() { gpm->screenFader->startFade(); }

}  // namespace ys
