/*
 * Gives buttons their icons by position at start, and turns a number from 1 to 3 into a store
 * page.
 */
#include "monetisation/marketing.h"

#include "platform/core/application.h"
#include "platform/core/reflection.h"
#include "platform/ui/image.h"
#include "state/build_settings.h"

namespace ys {

YS_COMPONENT(Marketing, t) {
  t.field("buttons", &Marketing::buttons);
  t.field("icons", &Marketing::icons);
  t.field("links", &Marketing::links);
  t.op("marketingLink", &Marketing::marketingLink);
}

void Marketing::onStart() {
  log::info("asdf");
  // There must be at least as many buttons as icons, or at() throws.
  for (size_t i = 0; i < icons.size(); ++i) {
    log::info("{}", i);
    deref(buttons.at(i)->gameObject().getComponent<Image>()).sprite = icons[i];
  }
}

void Marketing::marketingLink(int val) {
  if (val < 1 || val > 3) {
    log::info("MarketingLink Default");
    return;
  }
  // Numbers count from 1: 2 opens links[1].
  Application::openURL(std::string(build::kStoreDetailsPrefix) + links.at(static_cast<size_t>(val - 1)));
}

}  // namespace ys
