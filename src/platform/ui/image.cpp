/*
 * Registers the picture's fields and its setSprite op, and converts the fill method to and from
 * its name.
 */
#include "platform/ui/image.h"

#include "platform/ui/ui_names.h"

namespace ys {

namespace {
// write() indexes this by the enum's value, so the order must match the declaration of FillMethod.
constexpr std::array<const char*, 4> kFillNames = {"None", "Horizontal", "Vertical", "Radial"};
}

YS_COMPONENT(Image, t) {
  t.field("sprite", &Image::sprite);
  t.field("fillMethod", &Image::fillMethod);
  t.field("fillAmount", &Image::fillAmount);
  t.field("preserveAspect", &Image::preserveAspect);
  detail::graphicFields(t);
  t.op("setSprite", &Image::setSprite);
}

void FieldCodec<FillMethod>::read(FillMethod& v, const Json& j, LoadContext&) {
  v = detail::enumFromName<FillMethod>(j, kFillNames);
}
Json FieldCodec<FillMethod>::write(const FillMethod& v) { return kFillNames[static_cast<size_t>(v)]; }

}  // namespace ys
