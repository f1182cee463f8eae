#pragma once
// A sound player on a scene object. Plays `clip` (a WAV under content/, "sounds/click.wav"),
// once or looping, at `volume`. It keeps its state (playing, position) in every run, headless
// ones included; only a window's run has a device that makes it heard. Sound runs on the
// unscaled clock: pausing the game (time scale 0) does not stop it.
//
// Enabling it with playOnAwake plays it; disabling it or hiding its object stops it.
#include <string>

#include "platform/core/asset_ref.h"
#include "platform/core/engine.h"

namespace ys {

struct AudioClip;

class AudioSource : public Component {
 public:
  AssetRef clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;

  ~AudioSource() override;
  void onEnable() override;
  void onDisable() override;

  // From the start; a missing or broken clip is logged at error level and nothing plays.
  void play();
  void stop();
  void pause();
  void unPause();
  void setVolume(float v);
  void setLoop(bool v) { loop = v; }
  void setClip(const std::string& name);
  bool isPlaying() const { return playing_ && !paused_; }
  double time() const { return position_; }  // seconds into the clip

  // The audio system moves playing sources on by the frame's unscaled time.
  void advance(double seconds);
  const std::shared_ptr<const AudioClip>& loadedClip() const { return loaded_; }
  uint64_t playId() const { return playId_; }

  int32_t audioSlot = -1;

 private:
  std::shared_ptr<const AudioClip> loaded_;
  double position_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  uint64_t playId_ = 0;
};

}  // namespace ys
