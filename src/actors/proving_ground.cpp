/*
 * Sets up a practice run in one scene and logs how the watched objects change. `onCreate` swaps in
 * the practice level and `onDestroy` puts the saved one back, while `onStart` may move the player
 * to a named job. From then on each update compares every visible object's description with the
 * last one logged.
 */
#include "actors/proving_ground.h"

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/anim/clip_animation.h"
#include "platform/core/reflection.h"
#include "platform/core/run_options.h"
#include "play/autopilot.h"
#include "state/game_constants.h"

namespace ys {

YS_COMPONENT(ProvingGround, t) {
  t.field("player", &ProvingGround::player);
  t.field("pads", &ProvingGround::pads);
  t.field("watched", &ProvingGround::watched);
}

namespace {

// What a player sees of the object: its clip, its state, or else how it is turned.
std::string lookOf(const SceneObject& o) {
  // Nothing to tell before its first clip or state starts.
  if (const auto* clips = o.getComponent<ClipAnimation>())
    return clips->current().empty() ? "" : "plays " + clips->current();
  // Reached only without a `ClipAnimation`: an object that has one but plays nothing yet yields an
  // empty text, not its state or rotation.
  if (const auto* anim = o.getComponent<Animator>())
    return anim->currentState().empty() ? "" : "in " + anim->currentState();
  const glm::vec3 e = o.transform().localEulerAngles();
  auto deg = [](float v) {
    const int d = static_cast<int>(std::lround(v));
    return d == 0 ? 0 : d;  // no "-0"
  };
  return fmt::format("turned {} {} {}", deg(e.x), deg(e.y), deg(e.z));
}

}  // namespace

void ProvingGround::onCreate() {
  // Before the manager and the jobs start: they all read the level.
  campaignLevel_ = GameConstants::activeLevel;
  // The previous level is saved above before this overwrites it, and it also serves as the default
  // when the option is absent.
  GameConstants::activeLevel = static_cast<int>(RunOptions::getNumber("jobLevel", GameConstants::activeLevel));
}

void ProvingGround::onDestroy() { GameConstants::activeLevel = campaignLevel_; }

void ProvingGround::onStart() {
  RunOptions::describe("job", "ProvingGround: start at this job's pad (fire, garbage, race, rival, goat, alert, ...)");
  // Blank entries make the first non-empty look of each object count as a change, so it is logged.
  seen_.assign(watched.size(), "");
  if (auto job = RunOptions::get("job")) startAt(*job);
}

void ProvingGround::onUpdate() { look(); }

void ProvingGround::look() {
  // `seen_` is sized once at start, so the second bound keeps the index valid if `watched` grows
  // later.
  for (size_t i = 0; i < watched.size() && i < seen_.size(); ++i) {
    // A hidden object keeps its last entry, so showing it again with the same look logs nothing.
    if (!watched[i] || !watched[i]->activeInHierarchy()) continue;
    std::string now = lookOf(*watched[i]);
    if (now.empty() || now == seen_[i]) continue;
    log::info("ProvingGround: {} {}", watched[i]->path(), now);
    seen_[i] = std::move(now);
  }
}

bool ProvingGround::startAt(const std::string& job) {
  Transform& all = pads->transform();
  SceneObject* pad = all.find(job);
  SceneObject* start = pad ? pad->transform().find("start") : nullptr;
  // Both the pad and its "start" child are needed; this check comes before the player is touched,
  // so a failed lookup moves nothing.
  if (!start) {
    std::string known;
    for (size_t i = 0; i < all.childCount(); ++i) known += (known.empty() ? "" : ", ") + all.child(i).name();
    log::error("ProvingGround: no job '{}' (jobs: {})", job, known);
    return false;
  }
  Transform& t = player->transform();
  t.setPosition(start->transform().position());
  t.setRotation(start->transform().rotation());
  log::info("ProvingGround: job {}", job);
  if (auto* autopilot = engine().findSystem<Autopilot>()) {
    SceneObject* route = pad->transform().find("route");
    // A missing route is logged but does not undo the start: the player stays at the marker and
    // the result is still true.
    if (!route) log::error("ProvingGround: job '{}' has no route for the autopilot", job);
    autopilot->followRoute(route, "job " + job);
  }
  return true;
}

}  // namespace ys
