#pragma once
// The proving ground's start: with the run option "job" (yardshift --job NAME) the player's
// vehicle starts at that job's pad, at the pad's "start" marker (a child of the pad object named
// after the job under `pads`). An unknown job is logged with the jobs there are, and the
// vehicle stays where the scene puts it.
#include <string>

#include "platform/core/engine.h"

namespace ys {

class ProvingGround : public Component {
 public:
  Ref<SceneObject> player;
  Ref<SceneObject> pads;

  void onStart() override;
  // Places the player at the start of the named job; false when there is no such job.
  bool startAt(const std::string& job);
};

}  // namespace ys
