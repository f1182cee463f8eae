/*
 * Registers the label's fields, converts alignment between its enum and scene names, and handles
 * run-time text changes. setText compares first, then stores, then records, so the transcript
 * holds the new text.
 */
#include "platform/ui/text.h"

#include "platform/ui/ui_names.h"

namespace ys {

namespace {
// Both reading and writing use the position in this table, so it must keep TextAlign's order.
constexpr std::array<const char*, 9> kAlignNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
}

YS_COMPONENT(Text, t) {
  t.field("text", &Text::text);
  t.field("fontSize", &Text::fontSize);
  t.field("alignment", &Text::alignment);
  t.field("bold", &Text::bold);
  detail::graphicFields(t);
  t.op("setText", &Text::setText);
}

const char* textAlignName(TextAlign a) { return kAlignNames[static_cast<size_t>(a)]; }

void FieldCodec<TextAlign>::read(TextAlign& v, const Json& j, LoadContext&) {
  v = detail::enumFromName<TextAlign>(j, kAlignNames);
}

void Text::setText(std::string value) {
  // Setting the same text again leaves no transcript line.
  if (value == text) return;
  text = std::move(value);
  if (engine().transcript().active())
    engine().transcript().record("text", {{"path", gameObject().path()}, {"text", text}});
}

}  // namespace ys
