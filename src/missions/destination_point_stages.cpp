// What the three stage operations of a zone do in each level. Each reads the level number once,
// when it starts: a completion inside a branch moves the level number on, and must not lead
// into the next level's branch.
#include "missions/destination_point.h"
#include "platform/core/log.h"
#include "play/dialog_script.h"
#include "play/game_play_manager.h"
#include "play/level_manager.h"
#include "state/game_constants.h"

namespace ys {

namespace {

using G = GameConstants;

void show(const Ref<SceneObject>& o) { o->setActive(true); }
void hide(const Ref<SceneObject>& o) { o->setActive(false); }

}  // namespace

// Chooses what a loaded truck bed leads to, from the level and the shared objective flags.
// onceCheck is already set when this runs, so the flags must be right before the load enters: a
// branch that finds its flag false does nothing, and the zone will not schedule the stage again
// for a load.
void DestinationPoint::truckActive() {
  const int level = G::activeLevel;
  GamePlayManager& m = *gpm;
  switch (level) {
    case 1:
      // With the first objective still open, one load on the bed is enough to finish the level.
      if (!G::firstObjectiveCleared) Complete();
      break;
    case 2:
      // This method only reads the flag in level 2; the truck is handed over once it has been set.
      if (G::firstObjectiveCleared) {
        truckHandOver(m, "Now deliver these Packages to warehouse !", *m.lm->pack6Level2, *m.lm->truck1Level2);
        advance();
      }
      break;
    case 3:
    // These levels have no truck drive at this point, so the load on the bed ends them outright.
    case 5:
      Complete();
      break;
    case 4:
      // Level 4 waits for the second objective, where level 2 waits for the first.
      if (G::secondObjectiveCleared) {
        truckHandOver(m, "Now deliver these Packages to warehouse !", *m.lm->pack7Level4, *m.lm->truck1Level4);
        advance();
      }
      break;
    case 7:
      // finalCheck belongs to this zone and firstObjectiveCleared to the whole level. The first
      // zone therefore sets the flag and moves on, and the next start zone, with its own
      // finalCheck still false, takes the handover branch.
      if (finalCheck) break;
      finalCheck = true;
      if (G::firstObjectiveCleared) {
        log::info("kiu");
        truckHandOver(m, "Now deliver these Wooden rack to warehouse !", *m.lm->pack3Level7, *m.lm->truck1Level7);
        advance();
      } else {
        log::info("kia");
        m.dialogScript->showObjBox("Pick up one more package !");
        hide(m.lm->pack1Level7);
        show(m.lm->pack2Level7);
        G::firstObjectiveCleared = true;
        advance();
      }
      break;
    case 8:
      // The flags stay true once set, so the latest is tested first; testing the first one first
      // would stop the chain there. From all false, loads one, two and three set the first, second
      // and third flag, and load four hands over the truck.
      if (G::thirdObjectiveCleared) {
        truckHandOver(m, "Now deliver these Wooden rack to warehouse !", *m.lm->pack5Level8, *m.lm->truck1Level8);
        advance();
      } else if (G::secondObjectiveCleared) {
        m.dialogScript->showObjBox("Pick up one more package !");
        hide(m.lm->pack4Level8);
        G::thirdObjectiveCleared = true;
        advance();
      } else if (G::firstObjectiveCleared) {
        m.dialogScript->showObjBox("Pick up one more package !");
        hide(m.lm->pack3Level8);
        G::secondObjectiveCleared = true;
        advance();
      } else {
        log::info("1");
        m.dialogScript->showObjBox("Pick up one more package !");
        hide(m.lm->pack1Level8);
        // Only this first step brings out another load; the two later ones just hide the load that
        // was delivered.
        show(m.lm->pack2Level8);
        G::firstObjectiveCleared = true;
        advance();
      }
      break;
    default:
      break;
  }
}

// Gives the forklift back after the truck is parked, with the parked truck belonging to the level.
// Levels without an entry return early, which leaves the zone visible and the controls unchanged.
void DestinationPoint::reactiveLifter() {
  GamePlayManager& m = *gpm;
  // Stays unset until a case fills it; the default case returns before it is dereferenced.
  Ref<SceneObject> parked;
  switch (G::activeLevel) {
    case 1:
      parked = m.lm->truck2Level1;
      break;
    case 2:
      parked = m.lm->truck2Level2;
      break;
    case 4:
      parked = m.lm->truck2Level4;
      break;
    case 7:
      parked = m.lm->truck2Level7;
      break;
    case 8:
      parked = m.lm->truck2Level8;
      break;
    default:
      return;
  }
  forkliftHandBack(m, *parked);
  advance();
}

// Counts deliveries through the shared flags. Each run takes the branch of the latest flag set,
// sets the next one and opens the next zone, until the last flag leads to finalStage. As in
// truckActive, the latest flag has to be tested first.
void DestinationPoint::endScene() {
  const int level = G::activeLevel;
  GamePlayManager& m = *gpm;
  auto text = [&m](const char* t) { m.dialogScript->showObjBox(t); };
  switch (level) {
    case 1:
      // Two deliveries: the first sets the flag and swaps the loads on show, the second finds it
      // set and finishes.
      if (G::secondObjectiveCleared) {
        finalStage();
      } else {
        text("Pick another package from truck and lift to destination !");
        hide(m.lm->pack3Level1);
        show(m.lm->pack4Level1);
        hide(m.lm->pack5Level1);
        G::secondObjectiveCleared = true;
        advance();
      }
      break;
    case 2:
      if (G::secondObjectiveCleared) {
        finalStage();
      } else {
        text("Pick another package from truck and lift to destination  !");
        hide(m.lm->pack3Level2);
        show(m.lm->pack4Level2);
        hide(m.lm->pack5Level2);
        G::secondObjectiveCleared = true;
        advance();
      }
      break;
    case 3:
      // Also two deliveries, but the first only hides the delivered load and shows no replacement.
      if (G::secondObjectiveCleared) {
        finalStage();
      } else {
        text("Pick another package and deliver to other warehouse !");
        hide(m.lm->pack1Level3);
        G::secondObjectiveCleared = true;
        advance();
      }
      break;
    case 4:
      // Three deliveries: the first sets the third flag, the second sets the fourth and the third
      // finishes. The second flag is left out because truckActive uses it to decide on the truck.
      if (G::fourthObjectiveCleared) {
        finalStage();
      } else if (G::thirdObjectiveCleared) {
        text("Pick another package from truck and lift to destination  !");
        hide(m.lm->pack4Level4);
        // This is the load truckHandOver hides in level 4; it comes back here as the next one to
        // lift.
        show(m.lm->pack7Level4);
        hide(m.lm->pack6Level4);
        G::fourthObjectiveCleared = true;
        advance();
      } else {
        text("Pick another package from truck and lift to destination !");
        show(m.lm->pack6Level4);
        hide(m.lm->pack5Level4);
        G::thirdObjectiveCleared = true;
        advance();
      }
      break;
    case 5:
      // Three deliveries, counted from the first flag, since truckActive does not read the flags
      // in this level.
      if (G::secondObjectiveCleared) {
        finalStage();
      } else if (G::firstObjectiveCleared) {
        text("Pick another Car from destination drive to Warehouse !");
        hide(m.lm->pack2Level5);
        G::secondObjectiveCleared = true;
        // The arrow is switched on again as well, so the player is led to the next zone even if it
        // was hidden.
        advanceWithArrow();
      } else {
        text("Pick another Car from destination drive to Warehouse !");
        hide(m.lm->pack1Level5);
        G::firstObjectiveCleared = true;
        advanceWithArrow();
      }
      break;
    case 6:
      // Four deliveries, using the first three flags. Neither truckActive nor reactiveLifter has a
      // case for level 6, so its stages all run through here.
      if (G::thirdObjectiveCleared) {
        finalStage();
      } else if (G::secondObjectiveCleared) {
        text("Pick a Car from destination drive to Warehouse  !");
        hide(m.lm->pack3Level6);
        G::thirdObjectiveCleared = true;
        advanceWithArrow();
      } else if (G::firstObjectiveCleared) {
        text("Pick a Wooden Pallet from destination drive to Warehouse  !");
        hide(m.lm->pack2Level6);
        G::secondObjectiveCleared = true;
        advanceWithArrow();
      } else {
        text("Pick a Car from destination drive to Warehouse !");
        hide(m.lm->pack1Level6);
        G::firstObjectiveCleared = true;
        advanceWithArrow();
      }
      break;
    case 7:
      // Two deliveries: the first sets the second flag, and the next sets the third and finishes.
      // Any later state also ends in finalStage. The first flag is not read because truckActive
      // uses it for the loading part.
      if (G::fourthObjectiveCleared) {
        finalStage();
      } else if (G::thirdObjectiveCleared) {
        G::fourthObjectiveCleared = true;
        finalStage();
      } else if (G::secondObjectiveCleared) {
        G::thirdObjectiveCleared = true;
        finalStage();
      } else {
        text("Pick another package from truck and lift to destination !");
        hide(m.lm->pack5Level7);
        G::secondObjectiveCleared = true;
        advanceWithArrow();
      }
      break;
    case 8:
      // Four deliveries on the fourth to sixth flags. The first three belong to the loading steps
      // in truckActive, so the two counts do not disturb each other.
      if (G::sixthObjectiveCleared) {
        finalStage();
      } else if (G::fifthObjectiveCleared) {
        text("Pick another package from truck and lift to destination  !");
        hide(m.lm->pack9Level8);
        // The second-to-last delivery clears two loads at once, where the earlier ones clear one
        // each.
        hide(m.lm->pack6Level8);
        G::sixthObjectiveCleared = true;
        advanceWithArrow();
      } else if (G::fourthObjectiveCleared) {
        text("Pick another package from truck and lift to destination  !");
        hide(m.lm->pack8Level8);
        G::fifthObjectiveCleared = true;
        advanceWithArrow();
      } else {
        text("Pick another package from truck and lift to destination !");
        hide(m.lm->pack7Level8);
        G::fourthObjectiveCleared = true;
        advanceWithArrow();
      }
      break;
    default:
      break;
  }
}

}  // namespace ys
