#pragma once
// The more-games buttons: each shows another app's icon and opens its page in the store.
#include <string>
#include <vector>

#include "platform/core/asset_ref.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"

namespace ys {

class Marketing : public Component {
 public:
  std::vector<Ref<Button>> buttons;
  std::vector<AssetRef> icons;
  std::vector<std::string> links;

  void onStart() override;

  void marketingLink(int val);
};

}  // namespace ys
