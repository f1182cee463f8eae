/*
 * Exposes the light's settings as named component fields and keeps it listed with Renderer while
 * enabled; the destructor delists too, covering a light destroyed without onDisable.
 */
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

Light::~Light() { delist<Renderer>(*this); }

void Light::onEnable() { enlist<Renderer>(*this); }
void Light::onDisable() { delist<Renderer>(*this); }

}  // namespace ys
