#pragma once
// A button that acts while it is held: the pedals, the steering buttons, boost, handbrake and
// the lift control. While held it sets the named Input control to `value`, and back to 0 when
// let go (or when hidden meanwhile); onPress and onRelease fire as it goes down and up.
#include <string>
#include <vector>

#include "platform/ui/selectable.h"

namespace ys {

class HoldButton : public Selectable {
 public:
  std::string control;  // Input control name ("gas", "brake", "steerLeft", "lift", ...)
  float value = 1.0f;   // the control's value while held
  std::vector<OpBinding> onPress;
  std::vector<OpBinding> onRelease;

  // Holds and lets go as a player would (scripts and tests); hold() does nothing when the
  // button is not interactable or already held.
  bool hold();
  void letGo();

 protected:
  void pressed(const PointerInfo& p) override;
  void released(const PointerInfo& p, bool over, bool cancelled) override;
};

}  // namespace ys
