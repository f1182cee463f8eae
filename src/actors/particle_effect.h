#pragma once
// A water or fire effect over the object's particle system: on start it sets the system up for
// its kind (water: a fast jet that falls and hits what it meets; fire: slow flames that rise),
// and after every frame it shows the live particles as small droplets or embers, at most
// `shown` of them. The hits themselves are the particle system's (onParticleCollision).
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class ParticleEffect : public Component {
 public:
  std::string kind = "water";  // "water" or "fire"
  int shown = 40;
  float size = 0.15f;

  void onStart() override;
  void onLateUpdate() override;

 private:
  std::vector<Ref<SceneObject>> drops_;
};

}  // namespace ys
