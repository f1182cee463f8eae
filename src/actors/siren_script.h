#pragma once
// A four-step siren light chase, 0.1 s a step (0.4 s a cycle) on game time: lights 0 and 1 are
// never on together with lights 2 and 3.
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class SirenScript : public Component {
 public:
  std::vector<Ref<SceneObject>> siren;

  void onStart() override;
  void first();
  void second();
  void third();
  void fourth();

 private:
  void lights(bool a, bool b, bool c, bool d);
};

}  // namespace ys
