/*
 * Gives a scene its sky material and lists each enabled Sky with the Renderer, so that
 * skyMaterial() can ask for the active one and fall back to one shared built-in material.
 */
#include "platform/render/sky.h"

#include "platform/render/renderer.h"

namespace ys {

YS_COMPONENT(Sky, t) { t.field("material", &Sky::skyMaterial); }

std::shared_ptr<Material> defaultSkyMaterial() {
  static const std::shared_ptr<Material> sky = [] {
    std::string unused;
    // The static's initialiser runs once, so the lookup happens on the first call only.
    if (auto fromFile = Materials::find("sky", &unused)) return fromFile;
    Material m;
    m.shader = ShaderKind::Sky;
    m.setFloat("_Rotation", 0.0f);
    m.setFloat("_Exposure", 1.0f);
    m.setFloat("_CloudCover", 0.5f);
    return Materials::define("sky", std::move(m));
  }();
  return sky;
}

std::shared_ptr<Material> skyMaterial() {
  if (Engine::hasCurrent())
    if (auto* r = Engine::current().findSystem<Renderer>())
      if (Sky* s = r->activeSky(); s && s->skyMaterial) return s->skyMaterial;
  return defaultSkyMaterial();
}

Sky::~Sky() { delist<Renderer>(*this); }

void Sky::onCreate() {
  if (!skyMaterial) skyMaterial = defaultSkyMaterial();
}

void Sky::onEnable() { enlist<Renderer>(*this); }
void Sky::onDisable() { delist<Renderer>(*this); }

void Sky::setFloat(const std::string& property, float value) {
  // Without a material of its own the Sky adopts the shared built-in one, so the new value shows
  // in everything else that uses it.
  if (!skyMaterial) skyMaterial = defaultSkyMaterial();
  skyMaterial->setFloat(property, value);
}

float Sky::getFloat(const std::string& property) const {
  return skyMaterial ? skyMaterial->getFloat(property) : defaultSkyMaterial()->getFloat(property);
}

}  // namespace ys
