#pragma once
// Sounds: WAV files under content/ (PCM 8, 16 or 32 bits, or 32-bit float; mono or stereo),
// decoded once into float samples and shared.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ys {

struct AudioClip {
  std::string name;
  int sampleRate = 22050;
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1
  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  double length() const { return sampleRate > 0 ? double(frames()) / double(sampleRate) : 0.0; }
};

// Decodes a WAV file held in memory; nullptr with the reason in `error` when it is not one we
// can play.
std::shared_ptr<AudioClip> decodeWav(const std::vector<uint8_t>& bytes, std::string* error);
// 16-bit PCM WAV of a clip.
std::vector<uint8_t> encodeWav(const AudioClip& clip);

namespace AudioClips {
// The clip of that name ("sounds/click.wav"), loaded from the content folder on first use;
// nullptr, with the reason in `error`, when it is missing or broken.
std::shared_ptr<const AudioClip> find(std::string_view name, std::string* error);
}  // namespace AudioClips

}  // namespace ys
