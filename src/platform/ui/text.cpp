#include "platform/ui/text.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(Text, t) {
  t.field("text", &Text::text);
  t.field("fontSize", &Text::fontSize);
  t.field("color", &Text::color);
  t.op("setText", &Text::setText);
}

void Text::setText(std::string value) {
  if (value == text) return;
  text = std::move(value);
  if (engine().transcript().active())
    engine().transcript().record("text", {{"path", gameObject().path()}, {"text", text}});
}

}  // namespace ys
