/*
 * Treats jobs and levels as parallel lists, where one index names a job and its level. playJob
 * checks the index and the level, leaves both values in RunOptions and loads the scene that plays
 * them.
 */
#include "frontend/extra_jobs.h"

#include "platform/core/reflection.h"
#include "platform/core/run_options.h"

namespace ys {

YS_COMPONENT(ExtraJobs, t) {
  t.field("btnSound", &ExtraJobs::btnSound);
  t.field("jobsPanel", &ExtraJobs::jobsPanel);
  t.field("loading", &ExtraJobs::loading);
  t.field("jobs", &ExtraJobs::jobs);
  t.field("levels", &ExtraJobs::levels);
  t.op("toggleJobs", &ExtraJobs::toggleJobs);
  t.op("playJob", &ExtraJobs::playJob);
}

void ExtraJobs::toggleJobs(bool val) {
  btnSound->play();
  jobsPanel->setActive(val);
}

void ExtraJobs::playJob(int n) {
  btnSound->play();
  // The sign is tested before the cast, which would turn -1 into a huge index. Both sizes count:
  // with three jobs and two levels, entry 2 is refused.
  const bool known = n >= 0 && static_cast<size_t>(n) < jobs.size() && static_cast<size_t>(n) < levels.size();
  // The test of known comes first so that levels is not indexed out of range.
  if (!known || levels[static_cast<size_t>(n)] < 1 || levels[static_cast<size_t>(n)] > 8) {
    log::error("ExtraJobs: entry {} has no job with a level from 1 to 8 ({} jobs, {} levels)", n, jobs.size(),
               levels.size());
    return;
  }
  const std::string& job = jobs[static_cast<size_t>(n)];
  const int level = levels[static_cast<size_t>(n)];
  // The proving ground plays the job at this level and gives the campaign's choice back after.
  RunOptions::set("job", job);
  // Both options are set before the load, and the level is stored as text.
  RunOptions::set("jobLevel", std::to_string(level));
  log::info("extra job {} at level {}", job, level);
  loading->setActive(true);
  engine().loadScene("ProvingGround");
}

}  // namespace ys
