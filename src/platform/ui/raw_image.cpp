/*
 * Registers the texture reference and shared graphic fields, not the run-time picture.
 */
#include "platform/ui/raw_image.h"

namespace ys {

YS_COMPONENT(RawImage, t) {
  t.field("texture", &RawImage::texture);
  detail::graphicFields(t);
}

}  // namespace ys
