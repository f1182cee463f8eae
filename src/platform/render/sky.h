#pragma once
// The sky behind every camera that clears to the sky: a procedural gradient with a sun and
// drifting clouds. Its material's float properties: "_Rotation" (degrees about the vertical),
// "_Exposure" (brightness, 1 by default), "_CloudCover" (0..1).
//
// A scene holds one Sky (the first active one draws). skyMaterial() reaches the sky's material
// from anywhere, the built-in one when the scene has no Sky.
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/material.h"

namespace ys {

class Sky : public Component {
 public:
  std::shared_ptr<Material> skyMaterial;  // null: the built-in sky material

  ~Sky() override;
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  void setFloat(const std::string& property, float value);
  float getFloat(const std::string& property) const;

  int32_t rendererSlot = -1;
};

// The material of the scene's sky (the first active Sky's), else the built-in sky material.
std::shared_ptr<Material> skyMaterial();
// The built-in sky material: content/materials/sky.json, or made in code when that file is
// missing (floats _Rotation 0, _Exposure 1, _CloudCover 0.5).
std::shared_ptr<Material> defaultSkyMaterial();

}  // namespace ys
