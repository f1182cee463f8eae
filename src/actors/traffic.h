#pragma once
// A traffic vehicle (tagged "Enemy", with a trigger sensor, moved by constant-rate movers on
// itself or below): the player's vehicle or another traffic vehicle entering the sensor halts
// every mover; 6 s after anything leaves the sensor they run again, if what halted them was
// the player or traffic. Traffic never acts on the player's vehicle.
#include "platform/core/engine.h"

namespace ys {

class Traffic : public Component {
 public:
  Ref<SceneObject> otherObj;

  void onTriggerEnter(const Contact& other) override;
  void onTriggerExit(const Contact& other) override;
  void resumeMove();

 private:
  void setMovers(bool on);
};

}  // namespace ys
