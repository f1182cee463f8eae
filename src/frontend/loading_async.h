#pragma once
// A loading screen's slider and load handle, kept for the scene to wire; nothing drives them.
#include <memory>

#include "platform/core/engine.h"
#include "platform/ui/slider.h"

namespace ys {

class loadingAsync : public Component {
 public:
  Ref<Slider> loadslider;
  std::shared_ptr<SceneLoad> async;
};

}  // namespace ys
