#pragma once
// A cross-promotion tile: shows the picture of one entry of the manager and opens the entry's
// link when pressed. What the manager has not downloaded yet, the tile asks for itself.
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/raw_image.h"

namespace ys {

struct Links;

class LoadCp : public Component {
 public:
  int CpID = 0;
  Ref<RawImage> YourRawImage;
  std::string link;

  void onStart() override;

  void OpenLink();

 private:
  Links& entry() const;
  void showPicture();
  Routine GetTextureOnline();
  Routine GetTextOnline();
};

}  // namespace ys
