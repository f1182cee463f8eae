#pragma once
// A loose prop the player's vehicle knocks about. Tagged "barrel": every strike makes it
// weightless and pushes it; the first also counts in the shared hit counter and destroys it
// (it falls 3 s later with its effect showing and vanishes with a bang 4 s after that).
// Tagged "car" or "container": strikes count at most once per 3 s; the third counted strike
// counts in the hit counter, untags it and destroys it (3 s, then 3 s). Tagged "environment":
// pushed on every strike, never counted. No strike fails the level.
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace ys {

class GamePlayManager;

class barrelHit : public Component {
 public:
  Ref<GamePlayManager> gpm;
  bool oneTimeCheck = false;
  Ref<SceneObject> barrelBoom;
  Ref<SceneObject> carBoom;
  Ref<AudioSource> explode;
  int totalCount = 0;
  bool attackCheck = false;

  void onCollision(const Contact& other) override;
  void barrelDestroying();
  void carDestroying();
  void destroyed();
  void resumeAttack();

 private:
  void strike();
};

}  // namespace ys
