#pragma once
// The objective box: shows the level's opening objective and every later objective text the
// missions ask for, hiding the in-level controls while it is up.
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace ys {

class GamePlayManager;

class DialogScript : public Component {
 public:
  Ref<Text> dialogText;
  Ref<GamePlayManager> gpm;

  void onStart() override;
  void showObjBox(std::string textToShow);
  void hideObjBox();
  void scaleUp(std::string textToDisplay);
  void scaleDown();
  void hideDialog();

  // The opening objective of a level, or nullptr when the label keeps its scene text.
  static const char* openingObjective(int level);
};

}  // namespace ys
