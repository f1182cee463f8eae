#pragma once
// The chase camera: moves its own object behind and above the target vehicle after every frame
// and looks at it. `smoothing` is how fast it catches up (per second of game time; 0 follows
// at once); it stands still while the game is paused. A new target is met at once.
#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace ys {

class VehicleCamera : public Component {
 public:
  Ref<SceneObject> target;
  float height = 2.0f;
  float distance = 6.0f;
  float smoothing = 4.0f;
  float lookHeight = 1.0f;  // the point looked at, above the target's origin

  void onLateUpdate() override;
  void setTarget(SceneObject* t) { target = Ref<SceneObject>(t); }
  void setHeight(float h) { height = h; }
  void setDistance(float d) { distance = d; }

 private:
  Ref<SceneObject> following_;
};

}  // namespace ys
