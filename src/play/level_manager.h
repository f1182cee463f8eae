#pragma once
// Turns the gameplay scene, which holds all eight levels, into the level being played: shows
// its root, places the forklift or the truck on its start marker, sets the cameras and controls
// for that vehicle, and holds the per-level trucks and loads the stages show and hide.
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class LevelManager : public Component {
 public:
  int level = 1;
  bool testMode = false;
  Ref<GamePlayManager> gpm;
  std::vector<Ref<SceneObject>> levels;
  std::vector<Ref<SceneObject>> startingPoints;
  Ref<SceneObject> truck1Level1, truck2Level1, pack1Level1, pack2Level1, pack3Level1, pack4Level1, pack5Level1,
      pack6Level1;
  Ref<SceneObject> truck1Level2, truck2Level2, pack1Level2, pack2Level2, pack3Level2, pack4Level2, pack5Level2,
      pack6Level2;
  Ref<SceneObject> pack1Level3;
  Ref<SceneObject> truck1Level4, truck2Level4, pack1Level4, pack2Level4, pack3Level4, pack4Level4, pack5Level4,
      pack6Level4, pack7Level4;
  Ref<SceneObject> pack1Level5, pack2Level5;
  Ref<SceneObject> pack1Level6, pack2Level6, pack3Level6;
  Ref<SceneObject> truck1Level7, truck2Level7, pack1Level7, pack2Level7, pack3Level7, pack4Level7, pack5Level7,
      pack6Level7, pack7Level7;
  Ref<SceneObject> truck1Level8, truck2Level8, pack1Level8, pack2Level8, pack3Level8, pack4Level8, pack5Level8,
      pack6Level8, pack7Level8, pack8Level8, pack9Level8;

  void onCreate() override;
  void onStart() override;
  void loadLevel();
  void startFade();

 private:
  void forkliftStart(size_t i);
  void truckStart(size_t i);
};

}  // namespace ys
