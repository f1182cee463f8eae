#pragma once
// A picture from the game's data, tinted by `color`. A panel is a plain object with an Image.
// `sprite` may be swapped at run time (a button's picture changes with the steering mode).
// An empty sprite draws a plain rectangle of `color`.
// fillAmount (0..1) draws only part of the picture, along fillMethod: Horizontal from the left,
// Vertical from the bottom, Radial clockwise from the top; None draws it whole.
#include <string>

#include "platform/core/asset_ref.h"
#include "platform/ui/graphic.h"

namespace ys {

// Scene files write it by name: "None", "Horizontal", "Vertical", "Radial".
enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Graphic {
 public:
  AssetRef sprite;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;
  bool preserveAspect = false;

  void setSprite(const std::string& name) { sprite = AssetRef{name}; }
};

template <>
struct FieldCodec<FillMethod> {
  static void read(FillMethod& v, const Json& j, LoadContext& ctx);
  static Json write(const FillMethod& v);
};

}  // namespace ys
