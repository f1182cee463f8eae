/*
 * Polls its keys on each update and presses the Button at most once, even when several go down
 * together.
 */
#include "platform/ui/key_shortcut.h"

#include "platform/input/input.h"
#include "platform/ui/button.h"

namespace ys {

YS_COMPONENT(KeyShortcut, t) { t.field("keys", &KeyShortcut::keys); }

void KeyShortcut::onUpdate() {
  for (const auto& k : keys)
    if (Input::getKeyDown(k)) {
      if (Button* b = gameObject().getComponent<Button>()) b->press();
      return;
    }
}

}  // namespace ys
