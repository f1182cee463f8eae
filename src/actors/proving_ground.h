#pragma once
// The proving ground's start: with the run option "job" (yardshift --job NAME) the player's
// vehicle starts at that job's pad, at the pad's "start" marker (a child of the pad object named
// after the job under `pads`). An unknown job is logged with the jobs there are, and the
// vehicle stays where the scene puts it. When the autopilot plays the run it follows the pad's
// `route` (AutopilotStep children, as a campaign level's route).
//
// What shows of a job only in poses is logged as it changes, so that a run's transcript tells
// it: for each of `watched` while it shows, the clip its ClipAnimation plays, the state of its Animator, or
// else its local rotation in whole degrees ("ProvingGround: goat/model plays walk",
// "ProvingGround: cutter/mainBody turned 0 0 100").
//
// A job is practice: it is played at the level of the run option "jobLevel" (the main menu's
// picker sets it; without it, the level chosen before), and when the scene goes the campaign's
// level choice is what it was before the scene came.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ys {

class ProvingGround : public Component {
 public:
  Ref<SceneObject> player;
  Ref<SceneObject> pads;
  std::vector<Ref<SceneObject>> watched;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;
  // Places the player at the start of the named job; false when there is no such job.
  bool startAt(const std::string& job);

 private:
  void look();
  std::vector<std::string> seen_;
  int campaignLevel_ = 1;
};

}  // namespace ys
