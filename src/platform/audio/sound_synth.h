#pragma once
// The game's own sounds, made by numbers: a button click, an engine hum (a seamless loop), an
// explosion and a music loop. content/sounds/ holds them as written by writeStockSounds; the
// same seed always gives the same bytes.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace ys::SoundSynth {

AudioClip click();
AudioClip engineHum();
AudioClip explosion();
AudioClip musicLoop();

struct StockSound {
  std::string file;  // under content/ ("sounds/click.wav")
  AudioClip (*make)();
};
const std::vector<StockSound>& stockSounds();
// Writes every stock sound under `contentDir`; false when a file cannot be written.
bool writeStockSounds(const std::filesystem::path& contentDir);

}  // namespace ys::SoundSynth
