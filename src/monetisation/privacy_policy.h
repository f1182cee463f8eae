#pragma once
// The consent screen. Nothing of ads or analytics starts before the player answers it; an
// accepted answer is stored and answers the screen by itself at every later start.
#include <string>

#include "platform/core/engine.h"

namespace ys {

class PrivacyPolicy : public Component {
 public:
  Ref<SceneObject> privacyPanel;
  std::string privacyLink;
  // The analytics client's template object; a copy joins the scene at every acceptance.
  Ref<SceneObject> analyticsObject;
  // A consent screen has been put in front of the player in this run.
  static bool asking;

  void onStart() override;

  void acceptPolicy();
  void declinePolicy();
  void togglePrivacyPanel(bool val);
  void analyticsStart();
  void visitWebsite();
};

}  // namespace ys
