/*
 * Once a frame, render() moves the sources on and hands the audible ones to the mixer as voices,
 * with the master gain. An open SDL device pulls sound from the same mixer through callback, on
 * SDL's own thread. Order in the source and listener lists does not matter, hence swap removal.
 */
#include "platform/audio/audio_system.h"

#include <SDL.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"

namespace ys {

namespace {

void callback(void* user, Uint8* stream, int bytes) {
  auto* self = static_cast<AudioSystem*>(user);
  // SDL counts bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
  self->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)), 0);
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine),
      sources_(&AudioSource::audioSlot, ListRemoval::Swap),
      listeners_(&AudioListener::audioSlot, ListRemoval::Swap) {}

AudioSystem::~AudioSystem() {
  if (device_) {
    // Closing the device ends the callback, which uses this object, before the members are
    // destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// A machine without sound is no failure of the game: it says so and plays on silently.
bool AudioSystem::openDevice() {
  if (device_) return true;
  triedDevice_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::info("audio: no sound device ({}); the game runs silent", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    log::info("audio: cannot open the sound device ({}); the game runs silent", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  deviceRate_ = have.freq;
  // SDL opens a device paused, so the callback starts only after deviceRate_ is known.
  SDL_PauseAudioDevice(device_, 0);
  log::info("audio: {} Hz stereo", deviceRate_);
  return true;
}

void AudioSystem::render() {
  // openDevice sets triedDevice_ before it can fail, so a machine without sound is not asked again
  // every frame.
  if (!triedDevice_ && engine_.options().soundDevice) openDevice();
  double dt = engine_.unscaledDeltaTime();
  voices_.clear();
  for (AudioSource* s : sources_) {
    s->advance(dt);
    // A muted or paused source loses its place in the mixer; when heard again it enters at
    // startFrame, its current position.
    if (!s->isPlaying() || s->mute || !s->loadedClip()) continue;
    voices_.push_back(
        {s->playId(), s->loadedClip(), s->time() * s->loadedClip()->sampleRate, s->volume, s->pitch, s->loop});
  }
  mixer_.setVoices(voices_, masterGain());
}

void AudioSystem::add(AudioSource& s) { sources_.add(s); }
void AudioSystem::remove(AudioSource& s) { sources_.remove(s); }
void AudioSystem::add(AudioListener& l) { listeners_.add(l); }
void AudioSystem::remove(AudioListener& l) { listeners_.remove(l); }

}  // namespace ys
