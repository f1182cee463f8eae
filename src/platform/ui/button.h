#pragma once
// A button: a press and release over it is a click, which fires the onClick bindings in order.
// A hidden, disabled or non-interactable button takes no click.
#include <vector>

#include "platform/ui/selectable.h"

namespace ys {

class Button : public Selectable {
 public:
  std::vector<OpBinding> onClick;

  // Clicks the button as a player would (the headless runner's `click` does this). Returns
  // false and does nothing when the object is not active in the hierarchy, the component is
  // disabled or the button is not interactable.
  bool press();

 protected:
  void released(const PointerInfo& p, bool over, bool cancelled) override;
};

}  // namespace ys
