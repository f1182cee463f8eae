/*
 * Keeps the playing state and a position in seconds, with or without a sound device. play() loads
 * the clip and starts over, advance() moves the position on each frame, and the audio system reads
 * the result to build a voice.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"

namespace ys {

YS_COMPONENT(AudioSource, t) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("mute", &AudioSource::mute);
  t.op("play", &AudioSource::play);
  t.op("stop", &AudioSource::stop);
  t.op("pause", &AudioSource::pause);
  t.op("unPause", &AudioSource::unPause);
  t.op("setVolume", &AudioSource::setVolume);
  t.op("setLoop", &AudioSource::setLoop);
  t.op("setClip", &AudioSource::setClip);
}

namespace {
uint64_t g_nextPlay = 1;
}

AudioSource::~AudioSource() { delist<AudioSystem>(*this); }

void AudioSource::onEnable() {
  enlist<AudioSystem>(*this);
  if (playOnAwake) play();
}

void AudioSource::onDisable() {
  // This also clears the pause and the position, so enabling again without playOnAwake stays
  // silent.
  stop();
  delist<AudioSystem>(*this);
}

void AudioSource::play() {
  // The loaded clip is reused while its name still matches. A failed lookup also ends whatever was
  // playing before.
  if (!loaded_ || loaded_->name != clip.name) {
    loaded_.reset();
    if (clip.empty()) {
      log::error("AudioSource on '{}': play: no clip set", gameObject().path());
      playing_ = false;
      return;
    }
    std::string err;
    loaded_ = AudioClips::find(clip.name, &err);
    if (!loaded_) {
      log::error("AudioSource on '{}': play: {}", gameObject().path(), err);
      playing_ = false;
      return;
    }
  }
  playing_ = true;
  paused_ = false;
  position_ = 0;
  // A fresh id makes the mixer treat this as a new play, even when the source was already
  // sounding.
  playId_ = g_nextPlay++;
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
}

void AudioSource::pause() {
  if (playing_) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

void AudioSource::setVolume(float v) { volume = std::clamp(v, 0.0f, 1.0f); }

void AudioSource::setClip(const std::string& name) {
  if (name == clip.name) return;
  stop();
  clip.name = name;
  loaded_.reset();
}

void AudioSource::advance(double seconds) {
  if (!playing_ || paused_ || !loaded_) return;
  double length = loaded_->length();
  // The same pitch floor as in the mixer keeps both clocks at one speed. In a looping 2 s clip,
  // 2.3 wraps to 0.3.
  position_ += seconds * std::max(0.01f, pitch);
  if (position_ >= length) {
    if (loop && length > 0)
      position_ = std::fmod(position_, length);
    else
      stop();
  }
}

}  // namespace ys
