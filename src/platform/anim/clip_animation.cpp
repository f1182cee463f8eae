/*
 * Plays one clip at a time on the component's object. Starting a clip sets its name and time; each
 * update then moves the time by the clip's speed and has the sampler write the pose.
 */
#include "platform/anim/clip_animation.h"

#include <algorithm>

#include "platform/core/reflection.h"

namespace ys {

YS_COMPONENT(ClipAnimation, t) {
  t.field("clips", &ClipAnimation::clips);
  t.field("clip", &ClipAnimation::clip);
  t.field("playAutomatically", &ClipAnimation::playAutomatically);
  t.op("play", &ClipAnimation::play);
  t.op("stop", &ClipAnimation::stop);
}

void ClipAnimation::onStart() {
  if (playAutomatically && !clip.empty() && !playing_) play(clip);
}

void ClipAnimation::play(const std::string& name) {
  const AnimationClip* c = findClip(clips, name);
  if (!c) {
    log::error("ClipAnimation on '{}': no clip named '{}'", gameObject().path(), name);
    return;
  }
  if (playing_ && current_ == name) return;
  current_ = name;
  playing_ = true;
  // A reversed clip starts at its end; at 0 a one-shot would finish on its first update.
  time_ = speedOf(name) < 0.0f ? c->length : 0.0f;
}

// The last pose stays, and playing the same name again restarts it.
void ClipAnimation::stop() { playing_ = false; }

void ClipAnimation::setSpeed(std::string_view name, float speed) { speeds_.insert_or_assign(std::string(name), speed); }

float ClipAnimation::speedOf(std::string_view name) const {
  auto it = speeds_.find(name);
  return it == speeds_.end() ? 1.0f : it->second;
}

void ClipAnimation::onUpdate() {
  if (!playing_) return;
  const AnimationClip* c = findClip(clips, current_);
  if (!c) return;
  const float v = speedOf(current_);
  time_ += Time::deltaTime() * v;
  // Time 1.01 in a clip of length 1 becomes 1, and the final pose is still written below.
  if (!c->loop && ((v > 0.0f && time_ >= c->length) || (v < 0.0f && time_ <= 0.0f))) {
    time_ = std::clamp(time_, 0.0f, c->length);
    playing_ = false;
  }
  sampler_.apply(gameObject(), c, time_, nullptr, 0.0f, 0.0f);
}

}  // namespace ys
