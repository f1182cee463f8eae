#pragma once
// A pad of the proving ground: a trigger that starts its job when the player's vehicle arrives
// on it (once, unless `once` is off). Arriving logs "job NAME", may freeze the vehicle, choose a
// work machine, raise the level-wide alert, show and hide objects, and runs the bound
// operations; leaving hides `hideOnLeave` and runs the leave bindings.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

class JobPad : public Component {
 public:
  std::string job;
  bool once = true;
  bool freezePlayer = false;
  bool raiseAlert = false;
  int machine = 0;  // GameConstants::activeCharacter to choose, 0: leave it
  std::vector<Ref<SceneObject>> show;
  std::vector<Ref<SceneObject>> hide;
  std::vector<OpBinding> onArrive;
  std::vector<Ref<SceneObject>> hideOnLeave;
  std::vector<OpBinding> onLeave;

  void onTriggerEnter(const Contact& other) override;
  void onTriggerExit(const Contact& other) override;
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace ys
