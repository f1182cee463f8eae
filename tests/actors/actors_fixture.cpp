/*
 * Builds the scene that the actor tests run in: result panels, fader, dialog, player box and a
 * gameplay manager wired to them. The Yard constructor first resets the shared state, then creates
 * the parts and at last links them to the manager. It runs no frame itself, so a test can still
 * add or change objects before the first one.
 */
#include "actors/actors_fixture.h"

#include "platform/anim/animator.h"

namespace ys::test {

// These fields are static and outlive a test's Engine, so a raised isAlert would otherwise reach
// the next test in the process. Fields not named here keep their values.
void resetGameState(int level) {
  GameConstants::activeLevel = level;
  GameConstants::hitCount = 0;
  GameConstants::isLevelFail = false;
  GameConstants::isLevelComplete = false;
  GameConstants::isAlert = false;
  GameConstants::entryCheck = false;
  GameConstants::firstObjectiveCleared = false;
  GameConstants::secondObjectiveCleared = false;
  GameConstants::activeCharacter = 0;
}

SceneObject& makeBox(Engine& e, const std::string& name, glm::vec3 at, glm::vec3 size, float mass,
                     const std::string& tag, bool trigger) {
  SceneObject& o = e.createObject(name);
  o.setTag(tag);
  o.transform().setPosition(at);
  auto& box = o.addComponent<BoxCollider>();
  box.size = size;
  box.isTrigger = trigger;
  // A mass of 0 gives a collider without a body, as the checkpoints use it.
  if (mass > 0) o.addComponent<Rigidbody>().mass = mass;
  return o;
}

Yard::Yard(int level) {
  resetGameState(level);
  e.transcript().keepInMemory(true);
  auto& music = e.createObject("Music");
  music.setTag("Music");
  music.addComponent<AudioSource>();
  gpmObject = &e.createObject("gpm");
  mainCanvas = &e.createObject("mainCanvas");
  mainCam = &e.createObject("mainCam");
  levelFailPanel = &e.createObject("levelFailPanel");
  levelFailPanel->setActive(false);
  levelCompletePanel = &e.createObject("levelCompletePanel");
  levelCompletePanel->setActive(false);
  auto& faderObject = e.createObject("screenFader");
  e.createObject("overlay", &faderObject).setActive(false);
  faderObject.addComponent<Animator>();
  fader = &faderObject.addComponent<MyScreenFader>();
  // The objective box starts shown, as in the scene, so its start hook has run before a test
  // hides it (see hideDialog).
  dialog = &e.createObject("dialogScript");
  dialogText = &e.createObject("dialogText").addComponent<Text>();
  auto& ds = dialog->addComponent<DialogScript>();
  ds.dialogText = dialogText;

  player = &makeBox(e, "player", {0, 0.5f, -20}, {1, 1, 2}, 100, "Player");
  playerBody = player->getComponent<Rigidbody>();
  // The yard has no ground, so gravity would drop the player below the boxes it has to hit.
  playerBody->useGravity = false;

  gpm = &gpmObject->addComponent<GamePlayManager>();
  // The dialog and the manager refer to each other, so this half of the link waits until the
  // manager exists.
  ds.gpm = gpm;
  gpm->player = player;
  gpm->mainCam = mainCam;
  gpm->mainCanvas = mainCanvas;
  gpm->levelFailPanel = levelFailPanel;
  gpm->levelCompletePanel = levelCompletePanel;
  gpm->screenFader = fader;
  gpm->dialogScript = &ds;
  gpm->listener = &e.createObject("listener").addComponent<AudioListener>();
  gpm->listener2 = &e.createObject("listener2").addComponent<AudioListener>();
  gpm->listener3 = &e.createObject("listener3").addComponent<AudioListener>();
}

bool Yard::fading() const { return fader->getComponent<Animator>()->getBool("start"); }

}  // namespace ys::test
