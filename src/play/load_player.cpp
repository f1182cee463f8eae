/*
 * Applies GameConstants::activeCharacter once, at start, either to a list of objects or to one
 * material slot, as isMaterial decides.
 */
#include "play/load_player.h"

#include "platform/core/reflection.h"
#include "platform/render/mesh_renderer.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(LoadPlayer, t) {
  t.field("isMaterial", &LoadPlayer::isMaterial);
  t.field("isSkinMesh", &LoadPlayer::isSkinMesh);
  t.field("MaterialLayerNumber", &LoadPlayer::MaterialLayerNumber);
  t.field("materialToRender", &LoadPlayer::materialToRender);
  t.field("objectsToRender", &LoadPlayer::objectsToRender);
  t.op("loadObject", &LoadPlayer::loadObject);
  t.op("loadMaterial", &LoadPlayer::loadMaterial);
}

void LoadPlayer::onStart() {
  log::info("Start:character: {}", GameConstants::activeCharacter);
  if (isMaterial)
    loadMaterial();
  else
    loadObject();
}

void LoadPlayer::loadObject() {
  for (auto& o : objectsToRender) o->setActive(false);
  // activeCharacter counts from 1, so choice 1 shows entry 0. It must lie between 1 and the list's
  // size, or at() throws with every object already hidden.
  objectsToRender.at(static_cast<size_t>(GameConstants::activeCharacter - 1))->setActive(true);
}

void LoadPlayer::loadMaterial() {
  auto& renderer = deref(getComponent<MeshRenderer>());
  mats = renderer.sharedMaterials();
  // One pointer in the list is replaced, and the material it pointed to is not altered. The other
  // slots go back unchanged.
  mats.at(static_cast<size_t>(MaterialLayerNumber)) =
      materialToRender.at(static_cast<size_t>(GameConstants::activeCharacter - 1));
  renderer.setMaterials(mats);
}

}  // namespace ys
