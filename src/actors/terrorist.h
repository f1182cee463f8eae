#pragma once
// A figure on a path: when the level-wide alert rises it runs off along `newPath` (once), joining
// it from where it stands; `hitBody` kills it with a blood effect, once.
#include "platform/core/engine.h"
#include "platform/motion/spline_path.h"

namespace ys {

class Terrorist : public Component {
 public:
  bool alertCheck = false;
  bool isDead = false;
  Ref<SceneObject> blood;
  Ref<SplinePath> newPath;

  void onUpdate() override;
  void alertFire();
  void hitBody();
};

}  // namespace ys
