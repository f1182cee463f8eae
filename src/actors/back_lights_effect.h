#pragma once
// Alternating back lights: the first group and the second take turns, each lit for
// `frequency` seconds of game time.
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/light.h"

namespace ys {

class BackLightsEffect : public Component {
 public:
  std::vector<Ref<Light>> firstLights;
  std::vector<Ref<Light>> secondLights;
  float frequency = 0.5f;

  void onStart() override;
  void showFirstLight();
  void showSecondLight();

 private:
  void show(bool first);
};

}  // namespace ys
