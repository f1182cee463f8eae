#pragma once
// The two-step loading zone on the truck bed of level 7: the zone tagged "one" takes the first
// load and asks for one more, the zone tagged "two" takes the next and hands the truck over.
// It always works with level 7's objects, whatever level is played.
#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class TriggerScript : public Component {
 public:
  Ref<GamePlayManager> gpm;
  Ref<SceneObject> nextDestination;

  void onStart() override;
  void onTriggerEnter(const Contact& other) override;
  void showNext();
  void showTruck();

  bool scheduled() const { return oneTimeCheck; }
  bool ran() const { return twoTimeCheck; }

 private:
  bool oneTimeCheck = false;
  bool twoTimeCheck = false;
};

}  // namespace ys
