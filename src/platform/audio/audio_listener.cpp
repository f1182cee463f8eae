#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"

namespace ys {

YS_COMPONENT(AudioListener, t) {}

AudioListener::~AudioListener() {
  if (audioSlot >= 0)
    if (auto* a = engine().findSystem<AudioSystem>()) a->remove(*this);
}

void AudioListener::onEnable() { engine().system<AudioSystem>().add(*this); }

void AudioListener::onDisable() {
  if (auto* a = engine().findSystem<AudioSystem>()) a->remove(*this);
}

}  // namespace ys
