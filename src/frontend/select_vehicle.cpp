/*
 * Activates one of two cars from GameConstants::activeCharacter. The choice is read once, on
 * start, so later changes are not followed.
 */
#include "frontend/select_vehicle.h"

#include "platform/core/reflection.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(SelectVehicle, t) {
  t.field("largeCar", &SelectVehicle::largeCar);
  t.field("smallCar", &SelectVehicle::smallCar);
}

void SelectVehicle::onStart() {
  const bool large = GameConstants::activeCharacter == 1;
  largeCar->setActive(large);
  smallCar->setActive(!large);
}

}  // namespace ys
