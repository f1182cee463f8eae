#pragma once
// A trigger volume that ends the level when the player's vehicle enters it. Tagged "obstacle",
// it freezes the vehicle at once, blinks with the warning material every 0.5 s for as long as
// the level runs, and fails the level 3 s later; tagged "End", it hides the in-level controls
// and completes the level 3 s later. Every qualifying entry starts its own chain.
#include <memory>

#include "platform/core/engine.h"
#include "platform/render/material.h"

namespace ys {

class GamePlayManager;

class Obstacles : public Component {
 public:
  Ref<GamePlayManager> gpm;
  std::shared_ptr<Material> materialToRender;
  std::shared_ptr<Material> objectMaterial;
  bool isAnimator = false;

  void onStart() override;
  void onTriggerEnter(const Contact& other) override;
  void changeMaterial();
  void changeMaterial2();
  void LevelFail();
  void Complete();
};

}  // namespace ys
