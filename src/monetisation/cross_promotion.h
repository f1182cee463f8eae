#pragma once
// Shows a cross-promotion panel: the first of AdsArray.
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class CrossPromotion : public Component {
 public:
  std::vector<Ref<SceneObject>> AdsArray;

  void CallCrossPromoAd();
};

}  // namespace ys
