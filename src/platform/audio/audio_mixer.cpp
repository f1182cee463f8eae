/*
 * Blends voices into interleaved stereo, resampling each clip to the device's rate by linear
 * interpolation. setVoices swaps in a new list while mix reads it from another thread, so both
 * hold one mutex. The read position of a voice lives here and is carried from list to list by its
 * id.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace ys {

void AudioMixer::setVoices(const std::vector<Voice>& voices, float masterGain) {
  std::lock_guard lock(mutex_);
  master_ = masterGain;
  std::vector<Playing>& next = scratch_;
  next.clear();
  for (const Voice& v : voices) {
    // A known id keeps its frame and done flag, so the sound runs on without a jump.
    auto it = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.voice.id == v.id; });
    if (it != playing_.end()) {
      it->voice = v;
      next.push_back(*it);
    } else {
      next.push_back({v, v.startFrame, false});
    }
  }
  playing_.swap(next);
}

void AudioMixer::mix(float* out, int frames, int deviceRate) {
  std::fill(out, out + size_t(frames) * 2, 0.0f);
  std::lock_guard lock(mutex_);
  if (master_ <= 0.0f) return;
  for (Playing& p : playing_) {
    const AudioClip& c = *p.voice.clip;
    size_t n = c.frames();
    if (p.done || n == 0) continue;
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz device moves by 0.5.
    double step = double(c.sampleRate) / double(deviceRate) * std::max(0.01f, p.voice.pitch);
    float g = p.voice.gain * master_;
    for (int i = 0; i < frames; ++i) {
      if (p.frame >= double(n)) {
        if (!p.voice.loop) {
          p.done = true;
          break;
        }
        p.frame = std::fmod(p.frame, double(n));
      }
      auto a = size_t(p.frame);
      // The last frame blends into frame 0 when looping, else into itself, so no read passes the
      // end.
      size_t b = a + 1 < n ? a + 1 : (p.voice.loop ? 0 : a);
      auto t = float(p.frame - double(a));
      float l, r;
      if (c.channels == 1) {
        l = r = c.samples[a] + (c.samples[b] - c.samples[a]) * t;
      } else {
        l = c.samples[a * 2] + (c.samples[b * 2] - c.samples[a * 2]) * t;
        r = c.samples[a * 2 + 1] + (c.samples[b * 2 + 1] - c.samples[a * 2 + 1]) * t;
      }
      out[i * 2] += l * g;
      out[i * 2 + 1] += r * g;
      p.frame += step;
    }
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace ys
