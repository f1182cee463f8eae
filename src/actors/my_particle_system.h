#pragma once
// The fire hose's water: every particle hit, whatever it hits, adds one to the shared hit
// counter. Counting the count before each hit, the fire steps down from high to medium at 25,
// to low at 50, and goes out at 100; then, by level, the level completes (1, 2; the second fire
// of 5 and 8) or play returns with the count reset for the next fire (5, 8 first fire; 7).
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/particle_system.h"

namespace ys {

class GamePlayManager;

class MyParticleSystem : public Component {
 public:
  Ref<ParticleSystem> part;
  std::vector<Ref<SceneObject>> collisionEvents;
  float val = 0.0f;
  Ref<SceneObject> fireHigh;
  Ref<SceneObject> fireMedium;
  Ref<SceneObject> fireLow;
  Ref<GamePlayManager> gpm;

  void onStart() override;
  void onParticleCollision(SceneObject& other) override;
  void completeScene();
  void returnToGame();
  void levelcomplete();
};

}  // namespace ys
