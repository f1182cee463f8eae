#pragma once
// A text label. Every change of its text through setText is a "text" line in the transcript.
// The renderer draws `text` at fontSize canvas units (times the canvas scale factor in pixels)
// inside its object's screenRect, placed by `alignment`; lines break at '\n', and at spaces where
// a line would run wider than the rect.
#include <string>

#include "platform/ui/graphic.h"

namespace ys {

// Scene files write it by name: "UpperLeft", "UpperCenter", ..., "MiddleCenter", ...,
// "LowerRight".
enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
const char* textAlignName(TextAlign a);

class Text : public Graphic {
 public:
  std::string text;  // as the scene sets it; use setText to change it at run time
  float fontSize = 24.0f;
  TextAlign alignment = TextAlign::UpperLeft;
  bool bold = false;

  void setText(std::string value);
  const std::string& getText() const { return text; }
};

template <>
struct FieldCodec<TextAlign> {
  static void read(TextAlign& v, const Json& j, LoadContext& ctx);
  static Json write(const TextAlign& v) { return textAlignName(v); }
};

}  // namespace ys
