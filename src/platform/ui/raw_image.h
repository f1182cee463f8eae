#pragma once
// A texture drawn as it is, tinted by `color`: either a picture made at run time (a downloaded
// cross-promotion image, set with setPicture) or, when there is none, the game-data texture
// named by `texture`. Drawing follows the component's enabled flag (a tile hides its picture
// until it has one by disabling the raw image).
#include <memory>

#include "platform/core/asset_ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/picture.h"

namespace ys {

class RawImage : public Graphic {
 public:
  AssetRef texture;

  // The run-time picture wins over `texture`; nullptr goes back to `texture`.
  void setPicture(std::shared_ptr<const Picture> p) { picture_ = std::move(p); }
  const std::shared_ptr<const Picture>& picture() const { return picture_; }

 private:
  std::shared_ptr<const Picture> picture_;
};

}  // namespace ys
