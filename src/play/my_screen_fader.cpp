#include "play/my_screen_fader.h"

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(MyScreenFader, t) {
  t.field("anim", &MyScreenFader::anim);
  t.field("transitionTime", &MyScreenFader::transitionTime);
  t.op("startFade", &MyScreenFader::startFade);
  t.op("endFade", &MyScreenFader::endFade);
}

void MyScreenFader::onStart() { anim = getComponent<Animator>(); }

void MyScreenFader::startFade() {
  // The overlay stays active afterwards; what shows of it is the animator's business.
  transform().child(0).setActive(true);
  anim->setBool("start", true);
  anim->setBool("resume", false);
  invoke("endFade", transitionTime);
}

void MyScreenFader::endFade() {
  anim->setBool("resume", true);
  anim->setBool("start", false);
}

}  // namespace ys
