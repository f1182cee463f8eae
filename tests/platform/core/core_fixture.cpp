/*
 * Registers the fields and operations of the two test components by name, so scene files can fill
 * them and bindings can call them, and holds the one journal that every probe writes to.
 */
#include "platform/core/core_fixture.h"

namespace ys::test {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

YS_COMPONENT(Probe, t) {
  t.field("label", &Probe::label);
  t.op("ring", &Probe::ring);
  t.op("other", &Probe::other);
  t.op("setLabel", &Probe::setLabel);
}

YS_COMPONENT(Wired, t) {
  t.field("target", &Wired::target);
  t.field("probe", &Wired::probe);
  t.field("items", &Wired::items);
  t.field("onPress", &Wired::onPress);
  t.field("count", &Wired::count);
  t.field("speed", &Wired::speed);
  t.field("title", &Wired::title);
  t.field("offset", &Wired::offset);
  t.field("flag", &Wired::flag);
  t.op("useTarget", &Wired::useTarget);
}

}  // namespace ys::test
