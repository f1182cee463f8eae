#include "actors/proving_ground.h"

#include "platform/core/reflection.h"
#include "platform/core/run_options.h"

namespace ys {

YS_COMPONENT(ProvingGround, t) {
  t.field("player", &ProvingGround::player);
  t.field("pads", &ProvingGround::pads);
}

void ProvingGround::onStart() {
  RunOptions::describe("job", "ProvingGround: start at this job's pad (fire, garbage, race, rival, goat, alert, ...)");
  if (auto job = RunOptions::get("job")) startAt(*job);
}

bool ProvingGround::startAt(const std::string& job) {
  Transform& all = pads->transform();
  SceneObject* pad = all.find(job);
  SceneObject* start = pad ? pad->transform().find("start") : nullptr;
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
  return true;
}

}  // namespace ys
