/*
 * Runs a ring of four steps. Each sets the whole light pattern and schedules the next by its
 * registered name, so the single call in onStart keeps the chase going.
 */
#include "actors/siren_script.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(SirenScript, t) {
  t.field("siren", &SirenScript::siren);
  t.op("first", &SirenScript::first);
  t.op("second", &SirenScript::second);
  t.op("third", &SirenScript::third);
  t.op("fourth", &SirenScript::fourth);
}

void SirenScript::onStart() { first(); }

void SirenScript::lights(bool a, bool b, bool c, bool d) {
  const bool on[4] = {a, b, c, d};
  // A list shorter than four hands null to deref for the absent entries; entries after the fourth
  // are left alone.
  for (size_t i = 0; i < 4; ++i) deref(i < siren.size() ? siren[i].get() : nullptr).setActive(on[i]);
}

void SirenScript::first() {
  lights(true, false, false, false);
  invoke("second", 0.1f);
}

void SirenScript::second() {
  lights(true, true, false, false);
  invoke("third", 0.1f);
}

void SirenScript::third() {
  lights(false, false, true, false);
  invoke("fourth", 0.1f);
}

void SirenScript::fourth() {
  lights(false, false, true, true);
  invoke("first", 0.1f);
}

}  // namespace ys
