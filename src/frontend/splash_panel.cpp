#include "frontend/splash_panel.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(SplashPanel, t) {}

void SplashPanel::onStart() { startRoutine("changeScene", changeScene()); }

Routine SplashPanel::changeScene() {
  co_await waitSeconds(3.0f);
  // By place in the list, not by name: the list decides what follows the splash.
  engine().loadScene(1);
}

}  // namespace ys
