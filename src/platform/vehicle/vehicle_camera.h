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
  float lookAhead = 0.0f;   // ... and this far ahead of it, so what the vehicle carries is in view
  float sideOffset = 0.0f;  // metres to the vehicle's right the camera stands: a three-quarter view
  // The range the distance and height are kept in (0: no bound), so that whatever the game asks
  // for, the camera neither sits inside a small vehicle nor loses a big one in the distance.
  float minDistance = 0.0f, maxDistance = 0.0f;
  float minHeight = 0.0f, maxHeight = 0.0f;

  void onLateUpdate() override;
  void setTarget(SceneObject* t) { target = Ref<SceneObject>(t); }
  void setHeight(float h) { height = h; }
  void setDistance(float d) { distance = d; }

 private:
  Ref<SceneObject> following_;
};

}  // namespace ys
