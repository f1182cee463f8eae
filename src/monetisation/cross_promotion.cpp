#include "monetisation/cross_promotion.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(CrossPromotion, t) {
  t.field("AdsArray", &CrossPromotion::AdsArray);
  t.op("CallCrossPromoAd", &CrossPromotion::CallCrossPromoAd);
}

void CrossPromotion::CallCrossPromoAd() {
  // The draw is from [0, 1): always the first panel.
  const int index = engine().random().range(0, 1);
  AdsArray.at(static_cast<size_t>(index))->setActive(true);
}

}  // namespace ys
