/*
 * Lets the player flip between two cars and stores the choice for later scenes. The buttons change
 * only currentCar; onUpdate brings the models and the name into line with it on the next frame.
 */
#include "frontend/vehicle_selection.h"

#include "platform/core/reflection.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(VehicleSelection, t) {
  t.field("btnSound", &VehicleSelection::btnSound);
  t.field("smallCar", &VehicleSelection::smallCar);
  t.field("largeCar", &VehicleSelection::largeCar);
  t.field("carName", &VehicleSelection::carName);
  t.field("currentCar", &VehicleSelection::currentCar);
  t.op("nextCar", &VehicleSelection::nextCar);
  t.op("prevCar", &VehicleSelection::prevCar);
  t.op("toLevelSelection", &VehicleSelection::toLevelSelection);
  t.op("toMainMenu", &VehicleSelection::toMainMenu);
}

void VehicleSelection::onStart() { currentCar = GameConstants::activeCharacter; }

void VehicleSelection::onUpdate() {
  log::info("currentCar: {}", currentCar);
  if (currentCar == 2) {
    largeCar->setActive(false);
    smallCar->setActive(true);
    // The text is compared first so that it is set on a change and not on every frame.
    if (carName->getText() != "HunchBack Coupe") carName->setText("HunchBack Coupe");
  } else if (currentCar == 1) {
    largeCar->setActive(true);
    smallCar->setActive(false);
    if (carName->getText() != "Luxury Saloon") carName->setText("Luxury Saloon");
  }
}

// Wraps round: from 1 to 2, then from 2 back to 1.
void VehicleSelection::nextCar() {
  currentCar += 1;
  if (currentCar > 2) currentCar = 1;
}

// Stops at 1 instead of wrapping.
void VehicleSelection::prevCar() {
  if (currentCar > 1) currentCar -= 1;
}

void VehicleSelection::toLevelSelection() {
  // The choice is stored only on this way out; toMainMenu leaves activeCharacter as it was.
  GameConstants::activeCharacter = currentCar;
  btnSound->play();
  engine().loadScene("LevelSelection");
}

void VehicleSelection::toMainMenu() {
  btnSound->play();
  engine().loadScene("MainMenu");
}

}  // namespace ys
