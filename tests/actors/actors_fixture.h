#pragma once
// A small yard for the actor tests: a gameplay manager with the parts the actors reach (the
// in-level controls, the result panels, the fade, the objective box, the player's vehicle), and
// boxes with real physics.
#include <string>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/ground_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "play/dialog_script.h"
#include "play/game_play_manager.h"
#include "play/my_screen_fader.h"
#include "state/game_constants.h"
#include "support/test_support.h"

namespace ys::test {

// Resets the shared game state the actors read and write.
void resetGameState(int level = 1);

SceneObject& makeBox(Engine& e, const std::string& name, glm::vec3 at, glm::vec3 size, float mass,
                     const std::string& tag = "Untagged", bool trigger = false);

struct Yard {
  explicit Yard(int level = 1);
  Engine e;
  SceneObject* gpmObject = nullptr;
  GamePlayManager* gpm = nullptr;
  SceneObject* mainCanvas = nullptr;
  SceneObject* mainCam = nullptr;
  SceneObject* levelFailPanel = nullptr;
  SceneObject* levelCompletePanel = nullptr;
  SceneObject* dialog = nullptr;
  Text* dialogText = nullptr;
  MyScreenFader* fader = nullptr;
  SceneObject* player = nullptr;  // a dynamic box tagged "Player", gravity off
  Rigidbody* playerBody = nullptr;

  bool failed() const { return levelFailPanel->activeSelf(); }
  bool completed() const { return levelCompletePanel->activeSelf(); }
  bool fading() const;
};

}  // namespace ys::test
