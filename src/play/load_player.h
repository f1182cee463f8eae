#pragma once
// Dresses a vehicle or character for the player's choice: by showing one of several objects,
// or by swapping one material of the renderer on its own object.
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/material.h"

namespace ys {

class LoadPlayer : public Component {
 public:
  bool isMaterial = false;
  bool isSkinMesh = false;  // skinned figures draw with the same renderer as everything else here
  int MaterialLayerNumber = 0;
  std::vector<std::shared_ptr<Material>> materialToRender;
  std::vector<Ref<SceneObject>> objectsToRender;
  std::vector<std::shared_ptr<Material>> mats;

  void onStart() override;
  void loadObject();
  void loadMaterial();
};

}  // namespace ys
