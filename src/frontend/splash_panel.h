#pragma once
// The splash screen: waits 3 s of game time, then loads the second scene of the scene list.
#include "platform/core/engine.h"

namespace ys {

class SplashPanel : public Component {
 public:
  void onStart() override;

 private:
  Routine changeScene();
};

}  // namespace ys
