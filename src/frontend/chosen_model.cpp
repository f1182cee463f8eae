/*
 * Turns the stored choice, which counts from 1, into a list index and leaves only that model
 * active.
 */
#include "frontend/chosen_model.h"

#include "platform/core/reflection.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(ChosenModel, t) { t.field("models", &ChosenModel::models); }

void ChosenModel::onStart() {
  size_t chosen = static_cast<size_t>(GameConstants::activeCharacter - 1);
  // With three models, 3 gives index 2, while 0 or 4 falls back to index 0.
  if (GameConstants::activeCharacter < 1 || chosen >= models.size()) chosen = 0;
  for (size_t i = 0; i < models.size(); ++i) models[i]->setActive(i == chosen);
}

}  // namespace ys
