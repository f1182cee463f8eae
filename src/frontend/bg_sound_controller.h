#pragma once
// Keeps the background music's object alive across scene loads. The first one made wins; a
// later one destroys its own object at once, so the music already playing goes on.
#include "platform/core/engine.h"

namespace ys {

class BgSoundController : public Component {
 public:
  static Ref<BgSoundController> instance;
  static BgSoundController* Instance() { return instance.get(); }

  void onCreate() override;
};

}  // namespace ys
