#pragma once
// Clip animation by name, for props, barriers and simple characters: one clip plays at a time,
// each clip with its own speed (negative plays it backwards; a looping clip wraps, a one-shot
// clip holds its last pose and stops). play(name) switches to that clip from its start, unless
// it is already playing, which goes on undisturbed (so calling it every frame is harmless).
// Time is game time; the pose is written in the every-frame hook.
#include <map>
#include <string>
#include <string_view>

#include "platform/anim/clip.h"
#include "platform/core/engine.h"

namespace ys {

class ClipAnimation : public Component {
 public:
  ClipSet clips;
  std::string clip;  // played on start with playAutomatically
  bool playAutomatically = true;

  void onStart() override;
  void onUpdate() override;

  // Unknown names are logged and change nothing.
  void play(const std::string& name);
  void stop();
  bool isPlaying(std::string_view name) const { return playing_ && current_ == name; }
  bool isPlaying() const { return playing_; }
  const std::string& current() const { return current_; }
  float time() const { return time_; }
  void setSpeed(std::string_view name, float speed);
  float speedOf(std::string_view name) const;

 private:
  std::map<std::string, float, std::less<>> speeds_;
  std::string current_;
  float time_ = 0.0f;
  bool playing_ = false;
  PoseSampler sampler_;
};

}  // namespace ys
