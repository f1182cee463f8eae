#include "platform/render/light.h"

#include "platform/render/renderer.h"

namespace ys {

YS_COMPONENT(Light, t) {
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("shadows", &Light::shadows);
  t.field("shadowStrength", &Light::shadowStrength);
  t.field("shadowDistance", &Light::shadowDistance);
  t.field("ambient", &Light::ambient);
}

Light::~Light() {
  if (rendererSlot >= 0)
    if (auto* r = engine().findSystem<Renderer>()) r->remove(*this);
}

void Light::onEnable() { engine().system<Renderer>().add(*this); }
void Light::onDisable() {
  if (auto* r = engine().findSystem<Renderer>()) r->remove(*this);
}

}  // namespace ys
