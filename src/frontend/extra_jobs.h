#pragma once
// The main menu's "Extra jobs": a panel listing the proving ground's jobs, each with the level
// number its branches read. Picking one starts the ProvingGround scene at that job's pad with
// that level, as `--job NAME --level N` do on the command line.
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace ys {

class ExtraJobs : public Component {
 public:
  Ref<AudioSource> btnSound;
  Ref<SceneObject> jobsPanel;
  Ref<SceneObject> loading;
  std::vector<std::string> jobs;  // pad names of the proving ground
  std::vector<int> levels;        // the level number played with each job, 1 to 8

  void toggleJobs(bool val);
  // Starts entry n of `jobs`; an entry without a level from 1 to 8 is logged and not played.
  void playJob(int n);
};

}  // namespace ys
