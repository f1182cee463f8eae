#pragma once
// Mixes the playing voices into stereo float frames. The audio system replaces the voice list
// once a frame on the main thread; the device's thread mixes from it. Thread-safe.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace ys {

struct Voice {
  uint64_t id = 0;  // the source's play: a new id starts from the clip's beginning
  std::shared_ptr<const AudioClip> clip;
  double startFrame = 0;  // where a new play begins (the source's position)
  float gain = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
};

class AudioMixer {
 public:
  void setVoices(const std::vector<Voice>& voices, float masterGain);
  // Adds nothing but silence when no voice plays or the master gain is 0.
  void mix(float* stereo, int frames, int deviceRate);

 private:
  struct Playing {
    Voice voice;
    double frame = 0;
    bool done = false;
  };
  std::mutex mutex_;
  std::vector<Playing> playing_;
  std::vector<Playing> scratch_;  // the next list, kept to spare an allocation a frame
  float master_ = 1.0f;
};

}  // namespace ys
