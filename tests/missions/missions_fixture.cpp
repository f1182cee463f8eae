/*
 * Builds the shared ground of the mission tests: the real GamePlay scene in the fixture's own
 * engine and settings store, with small trigger zones and kinematic probes added at run time.
 * SetUp has to run first, because it fills the gpm and fadeOverlay pointers that the helpers use.
 * Time advances through frames(), which moveTo() and seconds() call, and the readers at the end
 * take their answers from the captured log and the transcript.
 */
#include "missions_fixture.h"

#include "platform/core/scene_file.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "play/dialog_script.h"
#include "play/my_screen_fader.h"
#include "state/game_constants.h"

namespace ys::test {

void MissionFixture::SetUp() {
  SettingsStore::setCurrent(&store);
  e.transcript().keepInMemory(true);
  // No level is arranged for 9: the map stays, every level root stays hidden.
  GameConstants::activeLevel = 9;
  e.activateScene(parseSceneFile(e.scenePath("GamePlay"), e.contentDir()));
  runFrames(e, 2);
  gpm = &deref(e.findObjectOfType<GamePlayManager>());
  fadeOverlay = &gpm->screenFader->transform().child(0);
  fadeOverlay->setActive(false);
  // The objective box runs its start step once now, so that stage texts are not replaced later.
  SceneObject& box = gpm->dialogScript->gameObject();
  box.setActive(true);
  runFrames(e, 1);
  box.setActive(false);
  gpm->mainCanvas->setActive(true);
  // Lines up to this index come from loading the scene and from the box's first start.
  // objectiveTexts() and panelShows() begin here, so set-up output is not taken for a result.
  firstLine_ = e.transcript().lines().size();
}

// The current store is a member of this fixture, so the global pointer is cleared before that
// member goes away.
void MissionFixture::TearDown() { SettingsStore::setCurrent(nullptr); }

DestinationPoint& MissionFixture::zone(const std::string& name, const std::string& tag, glm::vec3 at, SceneObject* next,
                                       bool shown) {
  auto& o = e.createObject(name);
  o.setTag(tag);
  o.transform().setPosition(at);
  auto& box = o.addComponent<BoxCollider>();
  box.size = glm::vec3(4.0f);
  box.isTrigger = true;
  auto& dp = o.addComponent<DestinationPoint>();
  dp.gpm = Ref<GamePlayManager>(gpm);
  dp.nextDestination = Ref<SceneObject>(next);
  if (!shown) o.setActive(false);
  return dp;
}

SceneObject& MissionFixture::probe(const std::string& name, const std::string& tag, glm::vec3 at) {
  auto& o = e.createObject(name);
  o.setTag(tag);
  o.transform().setPosition(at + glm::vec3(0, 20, 0));
  auto& body = o.addComponent<Rigidbody>();
  body.isKinematic = true;
  o.addComponent<BoxCollider>().size = glm::vec3(1.0f);
  return o;
}

void MissionFixture::moveTo(SceneObject& o, glm::vec3 to, int n) {
  o.transform().setPosition(to);
  frames(n);
}

SceneObject& MissionFixture::thing(const std::string& name, bool shown) {
  auto& o = e.createObject(name);
  o.setActive(shown);
  return o;
}

void MissionFixture::frames(int n) {
  for (int i = 0; i < n; ++i) {
    e.frame(Engine::kFixedDelta);
    // Hiding the overlay again makes the next activation visible as a new fade; left active, a
    // single fade would be counted once per frame.
    if (fadeOverlay->activeSelf()) {
      ++fades_;
      fadeOverlay->setActive(false);
    }
  }
}

// Rounds to the nearest whole frame at 60 per second: 1.3 s gives 78.5, cut to 78 frames.
void MissionFixture::seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

int MissionFixture::logCount(const std::string& text) {
  int n = 0;
  for (const auto& line : logs.infos())
    if (line == text) ++n;
  return n;
}

std::vector<std::string> MissionFixture::objectiveTexts() {
  std::vector<std::string> out;
  const auto& lines = e.transcript().lines();
  for (size_t i = firstLine_; i < lines.size(); ++i)
    if (lines[i]["kind"] == "text" && lines[i]["path"] == "overlay/dialogScript/dialogText")
      out.push_back(lines[i]["text"]);
  return out;
}

int MissionFixture::panelShows(const std::string& path) {
  int n = 0;
  const auto& lines = e.transcript().lines();
  for (size_t i = firstLine_; i < lines.size(); ++i)
    if (lines[i]["kind"] == "panel" && lines[i]["path"] == path && lines[i]["shown"] == true) ++n;
  return n;
}

}  // namespace ys::test
