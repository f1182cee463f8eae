/*
 * Keeps the listener on the audio system's list while it is enabled; the master gain depends on
 * that list.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"

namespace ys {

YS_COMPONENT(AudioListener, t) {}

AudioListener::~AudioListener() { delist<AudioSystem>(*this); }

void AudioListener::onEnable() { enlist<AudioSystem>(*this); }

void AudioListener::onDisable() { delist<AudioSystem>(*this); }

}  // namespace ys
