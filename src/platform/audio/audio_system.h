#pragma once
// The audio system: moves playing sources on each frame (unscaled time) and feeds the mixer.
// It opens an SDL audio device only when the engine's options say so (EngineOptions::soundDevice:
// a run with a window outside the tests); other runs make no SDL audio call at all, while sources
// keep their state.
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"

namespace ys {

class AudioSource;
class AudioListener;

class AudioSystem : public EngineSystem {
 public:
  static constexpr SystemPlace kPlace = SystemPlace::Audio;
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  void render() override;  // after the frame's logic: the state every source ended it in

  // Opens the sound device now; false (said at info level) when there is none. The first frame
  // calls it when EngineOptions::soundDevice is set.
  bool openDevice();
  bool deviceOpen() const { return device_ != 0; }

  // 1 while some listener is enabled, 0 when the scene is silent.
  float masterGain() const { return listeners_.empty() ? 0.0f : 1.0f; }
  // Mixes what the device would play next (tests and the device's callback); rate 0: the
  // device's rate.
  void mix(float* stereo, int frames, int rate) { mixer_.mix(stereo, frames, rate > 0 ? rate : deviceRate_); }

  void add(AudioSource& s);
  void remove(AudioSource& s);
  void add(AudioListener& l);
  void remove(AudioListener& l);
  const std::vector<AudioSource*>& sources() const { return sources_.items(); }

 private:
  Engine& engine_;
  ComponentList<AudioSource> sources_;
  ComponentList<AudioListener> listeners_;
  std::vector<Voice> voices_;
  AudioMixer mixer_;
  uint32_t device_ = 0;
  int deviceRate_ = 44100;
  bool triedDevice_ = false;
};

}  // namespace ys
