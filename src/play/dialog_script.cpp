/*
 * Shows objective texts in a box and hides the main canvas meanwhile. The box works in two ways:
 * showObjBox() leaves it up until hideObjBox() is called, while scaleUp() starts a timed chain
 * through scaleDown() and hideDialog() that closes it by itself. Both ways end in hideObjBox(),
 * which brings the canvas back.
 */
#include "play/dialog_script.h"

#include "platform/anim/animator.h"
#include "platform/core/reflection.h"
#include "play/game_play_manager.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(DialogScript, t) {
  t.field("dialogText", &DialogScript::dialogText);
  t.field("gpm", &DialogScript::gpm);
  t.op("showObjBox", &DialogScript::showObjBox);
  t.op("hideObjBox", &DialogScript::hideObjBox);
  t.op("scaleUp", &DialogScript::scaleUp);
  t.op("scaleDown", &DialogScript::scaleDown);
  t.op("hideDialog", &DialogScript::hideDialog);
}

// Null for a level outside 1 to 10.
const char* DialogScript::openingObjective(int level) {
  switch (level) {
    case 1:
      return "Lift a Wooden Pallet, shift on truck!";
    case 2:
      return "Now deliver the Package to Warehouse !";
    case 3:
      return "Lift a Concrete Pipe Pallet then Shit to Truck!";
    case 4:
      return "Now deliver the Package to Warehouse !";
    case 5:
      return "Lift a wrecked Car then shift on truck!";
    case 6:
      return "Lift 2 Cars,2 Wooden Pallets, Truck is busy on other work so drive it on lifter to WareHouse !";
    case 7:
      return "Lift 4 Construction Material, shift on truck and drive it to WareHouse !";
    case 8:
      return "Lift 4 Different Items, shift on truck and drive it to WareHouse !";
    case 9:
      return "Escape From the Main Gate, Knock Out Any Terrorist in Your Way!";
    case 10:
      return "Your Hero has Gone Berserk! Kill 5 Public Civilians!";
    default:
      return nullptr;
  }
}

// Without an opening objective the text already in the box stays.
void DialogScript::onStart() {
  if (const char* text = openingObjective(GameConstants::activeLevel)) dialogText->setText(text);
}

void DialogScript::showObjBox(std::string textToShow) {
  gpm->mainCanvas->setActive(false);
  dialogText->setText(std::move(textToShow));
  gameObject().setActive(true);
}

void DialogScript::hideObjBox() {
  gameObject().setActive(false);
  gpm->mainCanvas->setActive(true);
}

// Closes about 4.7 s after the call: 3.5 s until scaleDown(), then 1.2 s until hideDialog().
void DialogScript::scaleUp(std::string textToDisplay) {
  gpm->mainCanvas->setActive(false);
  gameObject().setActive(true);
  dialogText->setText(std::move(textToDisplay));
  deref(getComponentInChildren<Animator>(true)).setBool("complete", false);
  invoke("scaleDown", 3.5f);
}

// The box stays active for another 1.2 s, as hiding it at once would cut off the animation that
// "complete" sets going.
void DialogScript::scaleDown() {
  deref(getComponentInChildren<Animator>(true)).setBool("complete", true);
  invoke("hideDialog", 1.2f);
}

// A step of its own so that invoke() can reach it by name at the end of the chain.
void DialogScript::hideDialog() { hideObjBox(); }

}  // namespace ys
